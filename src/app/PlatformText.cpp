/*
 * Returns the platform table's English for a Portuguese text when the program runs in English.
 */
#include "PlatformText.h"

#include "model/Lang.h"
#include "platform/PlatformTexts.h"

namespace PlatformText {

QString text(const QString& portuguese)
{
    return Lang::isEnglish() ? PlatformTexts::english(portuguese) : portuguese;
}

} // namespace PlatformText
