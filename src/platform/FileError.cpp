/*
 * Words a failure as the item's file name, a colon and the errno's reason.
 */
#include "FileError.h"

#include "FileSystem.h"
#include "Paths.h"

QString FileError::line() const
{
    return Paths::fileName(path) + QStringLiteral(": ") + FileSystem::reason(code);
}
