/*
 * Checks how the program picks its language, accent colour and theme from the suite settings and
 * the system, and how text, dates, byte counts and error reasons follow that choice. Each test
 * writes settings through TestEnvironment::setSuiteText and then asks Lang, TarrowTheme,
 * Formatters or ErrorReasons. After each test, cleanup clears the three keys, the
 * preferred-language override and the settings path, so no test sees another's state. The system
 * accent is captured once, before any test replaces the application palette; the theme test
 * depends on that order.
 */
#include "TestEnvironment.h"
#include "model/ErrorReasons.h"
#include "model/Formatters.h"
#include "model/Hooks.h"
#include "model/Lang.h"
#include "model/TarrowStrings.h"
#include "model/TarrowTheme.h"
#include "platform/FileKinds.h"
#include "platform/ItemAttributes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {
// Setting keys handed to TestEnvironment::setSuiteText; cleanup resets all three after every test.
const QString kLanguage = QStringLiteral("Orvane.language");
const QString kAccent = QStringLiteral("Orvane.accent");
const QString kTheme = QStringLiteral("Orvane.theme");

void useLanguage(const QString& value)
{
    TestEnvironment::setSuiteText(kLanguage, value);
}

// Treats two colours as equal when each channel differs by at most one 8-bit step (1/255, about
// 0.0039), so 0.53f still matches 135/255 (about 0.5294); only a's alpha is checked, and it must
// be exactly opaque.
bool sameColour(const QColor& a, const QColor& b)
{
    constexpr float kTolerance = 1.0f / 255;
    return qAbs(a.redF() - b.redF()) <= kTolerance && qAbs(a.greenF() - b.greenF()) <= kTolerance
        && qAbs(a.blueF() - b.blueF()) <= kTolerance && a.alphaF() == 1.0f;
}
} // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Before anything tints the application, as the launcher does.
        TarrowTheme::captureSystemAccent();
    }

    // Runs after every test function, so a failed test cannot leave a language, accent or theme
    // set for the next one.
    void cleanup()
    {
        for (const QString& key : {kLanguage, kAccent, kTheme})
            TestEnvironment::setSuiteText(key, std::nullopt);
        Lang::setPreferredLanguagesForTesting(std::nullopt);
        // Removed recursively because unreadableSuiteFollowsTheSystem creates a directory at this
        // path, which a plain file removal would leave behind.
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane.conf")).removeRecursively();
    }

    // Builds 6 settings × 5 language lists = 30 rows, each expecting the result the rule below
    // predicts.
    void languageDecision_data()
    {
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<bool>("english");
        const std::optional<QString> absent;
        const QStringList ptBR{QStringLiteral("pt-BR"), QStringLiteral("en-US")};
        const QStringList enUS{QStringLiteral("en-US"), QStringLiteral("pt-BR")};
        const QStringList esES{QStringLiteral("es-ES")};
        const QStringList none;
        struct Setting { const char* label; std::optional<QString> value; };
        const Setting settings[] = {{"en", QStringLiteral("en")}, {"pt", QStringLiteral("pt")},
                                    {"EN", QStringLiteral("EN")}, {"auto", QStringLiteral("auto")},
                                    {"absent", absent}, {"empty", QString()}};
        struct Languages { const char* label; QStringList value; };
        const Languages lists[] = {{"pt-BR", ptBR}, {"en-US", enUS}, {"es-ES", esES}, {"no list", none},
                                   {"pt-PT", {QStringLiteral("pt-PT")}}};
        for (const Setting& setting : settings) {
            for (const Languages& languages : lists) {
                // Without an explicit choice the window is English unless the first preferred
                // language starts with "pt"; an empty list gives Portuguese. For example, "absent"
                // with "es-ES" gives English, and "auto" with "no list" gives Portuguese.
                bool english = !languages.value.isEmpty() && !languages.value.first().startsWith(QLatin1String("pt"));
                // Only exact "en" and "pt" override the list: "EN" with "pt-BR" expects
                // Portuguese, so the setting is matched case-sensitively; an absent optional
                // equals neither.
                if (setting.value == QLatin1String("en"))
                    english = true;
                else if (setting.value == QLatin1String("pt"))
                    english = false;
                QTest::addRow("%s, %s", setting.label, languages.label) << setting.value << languages.value << english;
            }
        }
    }
    void languageDecision()
    {
        QFETCH(std::optional<QString>, setting);
        QFETCH(QStringList, preferred);
        QFETCH(bool, english);
        TestEnvironment::setSuiteText(kLanguage, setting);
        Lang::setPreferredLanguagesForTesting(preferred);
        QCOMPARE(Lang::isEnglish(), english);
    }

    // Replaces the settings file with a directory so the suite cannot be read; the language then
    // comes from the preferred list alone, and the accent falls back to the same colour that
    // accent_data calls family.
    void unreadableSuiteFollowsTheSystem()
    {
        const QString suite = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane.conf");
        QFile::remove(suite);
        QVERIFY(QDir().mkpath(suite));
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
        QVERIFY(!Lang::isEnglish());
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-GB")});
        QVERIFY(Lang::isEnglish());
        QVERIFY(sameColour(TarrowTheme::accent(), QColor::fromRgbF(0.12f, 0.53f, 0.90f)));
    }

    // Checks the English table as data: every key is already in composed form (NFC), no value uses
    // U+2019, and exactly six keys contain the ellipsis U+2026.
    void theTableHoldsEveryPairOnce()
    {
        const auto& table = TarrowStrings::en();
        int ellipses = 0;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // Keys are stored composed, so a decomposed lookup can only succeed if Lang::text
            // composes its input first; the "decomposed key" translation row relies on this.
            QCOMPARE(it.key(), it.key().normalized(QString::NormalizationForm_C));
            QVERIFY2(!it.value().contains(QChar(0x2019)), qPrintable(it.value()));
            ellipses += it.key().contains(QChar(0x2026));
        }
        QCOMPARE(ellipses, 6);
        QCOMPARE(table.value(QStringLiteral("Ícones extragrandes")), QStringLiteral("Extra large icons"));
        QCOMPARE(table.value(QStringLiteral("Já existe um item com esse nome nesta pasta.")),
                 QStringLiteral("There's already an item with that name in this folder."));
    }

    // Lookup is exact apart from Unicode composition: three full stops do not match "…", and a
    // trailing blank or a different case misses. Anything not found is returned unchanged, and a
    // Portuguese window returns its input as given.
    void translation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("shown");
        QTest::newRow("english") << "en" << QStringLiteral("Carregando…") << QStringLiteral("Loading…");
        QTest::newRow("three full stops") << "en" << QStringLiteral("Carregando...") << QStringLiteral("Carregando...");
        QTest::newRow("trailing blank") << "en" << QStringLiteral("Abrir ") << QStringLiteral("Abrir ");
        QTest::newRow("composed text") << "en" << QStringLiteral("3 itens") << QStringLiteral("3 itens");
        QTest::newRow("other case") << "en" << QStringLiteral("abrir") << QStringLiteral("abrir");
        // "I" + "i" + U+0301 is the decomposed spelling of the key for "Home", which matches only
        // after composition.
        QTest::newRow("decomposed key") << "en" << QStringLiteral("Ini\u0301cio") << QStringLiteral("Home");
        QTest::newRow("not in the table") << "en" << QStringLiteral("Lixeira") << QStringLiteral("Lixeira");
        QTest::newRow("portuguese") << "pt" << QStringLiteral("Carregando…") << QStringLiteral("Carregando…");
    }
    void translation()
    {
        QFETCH(QString, language);
        QFETCH(QString, portuguese);
        QFETCH(QString, shown);
        useLanguage(language);
        QCOMPARE(Lang::text(portuguese), shown);
    }

    // Each named accent has its own colour, and names are case-sensitive: "Teal", "blue" and an
    // absent setting all give the family colour.
    void accent_data()
    {
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::addColumn<QColor>("colour");
        const QColor family = QColor::fromRgbF(0.12f, 0.53f, 0.90f);
        QTest::newRow("teal") << std::optional<QString>(QStringLiteral("teal")) << QColor::fromRgbF(0.00f, 0.60f, 0.74f);
        QTest::newRow("green") << std::optional<QString>(QStringLiteral("green")) << QColor::fromRgbF(0.06f, 0.54f, 0.24f);
        QTest::newRow("purple") << std::optional<QString>(QStringLiteral("purple")) << QColor::fromRgbF(0.53f, 0.39f, 0.72f);
        QTest::newRow("pink") << std::optional<QString>(QStringLiteral("pink")) << QColor::fromRgbF(0.89f, 0.00f, 0.55f);
        QTest::newRow("red") << std::optional<QString>(QStringLiteral("red")) << QColor::fromRgbF(0.82f, 0.20f, 0.22f);
        QTest::newRow("orange") << std::optional<QString>(QStringLiteral("orange")) << QColor::fromRgbF(0.79f, 0.31f, 0.06f);
        QTest::newRow("graphite") << std::optional<QString>(QStringLiteral("graphite")) << QColor::fromRgbF(0.41f, 0.47f, 0.49f);
        QTest::newRow("orvane") << std::optional<QString>(QStringLiteral("orvane")) << family;
        QTest::newRow("Teal") << std::optional<QString>(QStringLiteral("Teal")) << family;
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("blue")) << family;
        QTest::newRow("absent") << std::optional<QString>() << family;
        // The expected colour is read when the data rows are built, before the theme test changes
        // the palette.
        QTest::newRow("system") << std::optional<QString>(QStringLiteral("system"))
                                << QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    }
    void accent()
    {
        QFETCH(std::optional<QString>, setting);
        QFETCH(QColor, colour);
        TestEnvironment::setSuiteText(kAccent, setting);
        QVERIFY2(sameColour(TarrowTheme::accent(), colour), qPrintable(TarrowTheme::accent().name()));
    }

    // Runs last among the theme tests: it changes the application's palette for good.
    void themeIsAppliedFromTheSuite_data()
    {
        // Only lower-case "dark" and "light" switch to the Fusion style and a new palette; "auto"
        // and the unknown "Dark" leave the palette as it was.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("fusion");
        QTest::addColumn<bool>("darkWindow");
        QTest::newRow("auto") << "auto" << false << false;
        QTest::newRow("unknown") << "Dark" << false << false;
        QTest::newRow("dark") << "dark" << true << true;
        QTest::newRow("light") << "light" << true << false;
    }
    void themeIsAppliedFromTheSuite()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fusion);
        QFETCH(bool, darkWindow);
        const QPalette before = QGuiApplication::palette();
        int fusionCalls = 0;
        // Replaces the style switch with a counter so the test can see whether apply() asked for
        // Fusion without changing the style.
        Hooks::useFusionStyle = [&fusionCalls] { ++fusionCalls; };
        TestEnvironment::setSuiteText(kTheme, theme);
        TarrowTheme::apply();
        // Cleared straight away because the lambda holds a reference to the local fusionCalls,
        // which goes out of scope when the test function returns.
        Hooks::useFusionStyle = nullptr;
        QCOMPARE(fusionCalls, fusion ? 1 : 0);
        if (!fusion)
            QCOMPARE(QGuiApplication::palette(), before);
        else
            QCOMPARE(QGuiApplication::palette().color(QPalette::Window).lightness() < 128, darkWindow);
        // The captured system accent outlives our own palettes.
        TestEnvironment::setSuiteText(kAccent, QStringLiteral("system"));
        // "system" still yields the accent captured in initTestCase rather than the highlight of
        // the palette that apply() may just have installed.
        QVERIFY(sameColour(TarrowTheme::accent(), QColor(0x30, 0x8c, 0xc6)));
    }

    // Checks that a formatter takes its locale from the language when it is created: en_US for
    // English and pt_BR for Portuguese. In pt_BR, 5 January 2024 15:07 prints day first as
    // "05/01/2024 15:07".
    void dateFormatterFollowsTheLanguage()
    {
        const QDateTime date(QDate(2024, 1, 5), QTime(15, 7));
        useLanguage(QStringLiteral("en"));
        const DateFormatter english = Formatters::date();
        QCOMPARE(english.locale().name(), QStringLiteral("en_US"));
        QCOMPARE(english.format(date), QLocale(QStringLiteral("en_US")).toString(date, QLocale::ShortFormat));
        useLanguage(QStringLiteral("pt"));
        const DateFormatter portuguese = Formatters::date();
        QCOMPARE(portuguese.locale().name(), QStringLiteral("pt_BR"));
        QCOMPARE(portuguese.format(date), QStringLiteral("05/01/2024 15:07"));
        // A formatter already made keeps its locale.
        QCOMPARE(english.locale().name(), QStringLiteral("en_US"));
    }

    // applyToToolkit must run after each language change for file-kind descriptions and Qt's own
    // texts ("Cancel"/"Cancelar") to follow it; an unknown extension reads "Desconhecido".
    void typeDescriptionsAndToolkitTextsFollowTheLanguage()
    {
        useLanguage(QStringLiteral("pt"));
        Lang::applyToToolkit();
        QCOMPARE(FileKinds().of(QStringLiteral("notas.txt")), QStringLiteral("Documento de Texto"));
        QCOMPARE(FileKinds().of(QStringLiteral("dados.zzqx")), QStringLiteral("Desconhecido"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        useLanguage(QStringLiteral("en"));
        Lang::applyToToolkit();
        QCOMPARE(FileKinds().of(QStringLiteral("notas.txt")), QStringLiteral("plain text document"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    // Units step by 1000, not 1024. Kilobytes are whole and rounded half up (1499 → 1 KB, 1500 → 2
    // KB), and 999,999 bytes rounds to 1000 KB, which is written as 1 MB. Larger units keep up to
    // two decimals without trailing zeros (1,250,000 → 1.3 MB, 1,234,567,890 → 1.23 GB). Zero is
    // "Zero KB", and the qint64 maximum, about 9.22 × 10^18, is 9.22 EB.
    void byteCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("Zero KB");
        QTest::newRow("one byte") << qint64(1) << QStringLiteral("1 byte");
        QTest::newRow("bytes") << qint64(999) << QStringLiteral("999 bytes");
        QTest::newRow("a kilobyte is 1000 bytes") << qint64(1000) << QStringLiteral("1 KB");
        QTest::newRow("kilobytes are whole") << qint64(1499) << QStringLiteral("1 KB");
        QTest::newRow("rounded up") << qint64(1500) << QStringLiteral("2 KB");
        QTest::newRow("status bar example") << qint64(4000) << QStringLiteral("4 KB");
        QTest::newRow("rounds into the next unit") << qint64(999'999) << QStringLiteral("1 MB");
        QTest::newRow("one decimal") << qint64(1'250'000) << QStringLiteral("1.3 MB");
        QTest::newRow("no trailing zero") << qint64(2'000'000) << QStringLiteral("2 MB");
        QTest::newRow("two decimals") << qint64(1'234'567'890) << QStringLiteral("1.23 GB");
        QTest::newRow("free space example") << qint64(120'000'000'000) << QStringLiteral("120 GB");
        QTest::newRow("terabytes") << qint64(2'500'000'000'000) << QStringLiteral("2.5 TB");
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("9.22 EB");
    }
    void byteCounts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        // The words are the same in both languages, and the number is written the system's way
        // in both, as every other number of a window is.
        const QString written = QString(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
        useLanguage(QStringLiteral("en"));
        QCOMPARE(Formatters::bytes(count), written);
        useLanguage(QStringLiteral("pt"));
        QCOMPARE(Formatters::bytes(count), written);
    }

    // The reasons a file manager meets speak the window's language: the C library's English
    // in an English window, Portuguese in a Portuguese one; any other keeps the C library's.
    void errorReasonsSpeakTheWindowsLanguage_data()
    {
        QTest::addColumn<int>("code");
        // Each errno becomes its own named row; where EWOULDBLOCK equals EAGAIN, as on Linux, both
        // rows test the same code under different names.
        for (const auto& [name, code] :
             std::initializer_list<std::pair<const char*, int>>{
                 {"ENOENT", ENOENT}, {"EACCES", EACCES}, {"EPERM", EPERM}, {"EEXIST", EEXIST}, {"ENOSPC", ENOSPC},
                 {"EDQUOT", EDQUOT}, {"EROFS", EROFS}, {"EFBIG", EFBIG}, {"ENAMETOOLONG", ENAMETOOLONG},
                 {"ENOTEMPTY", ENOTEMPTY}, {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR}, {"EXDEV", EXDEV},
                 {"EBUSY", EBUSY}, {"ELOOP", ELOOP}, {"EIO", EIO}, {"EINVAL", EINVAL}, {"ETXTBSY", ETXTBSY},
                 {"EMLINK", EMLINK}, {"ENOTSUP", ENOTSUP}, {"ESTALE", ESTALE}, {"ENXIO", ENXIO},
                 {"ENODEV", ENODEV}, {"ENOMEM", ENOMEM}, {"ENOLCK", ENOLCK}, {"EOVERFLOW", EOVERFLOW},
                 {"EAGAIN", EAGAIN}, {"EWOULDBLOCK", EWOULDBLOCK}, {"EINTR", EINTR}})
            QTest::newRow(name) << code;
    }
    // Each code must be in the worded set. In English the reason is strerror's text decoded from
    // the local 8-bit encoding; in Portuguese it must differ from that text and not be empty.
    void errorReasonsSpeakTheWindowsLanguage()
    {
        QFETCH(int, code);
        const QString system = QString::fromLocal8Bit(std::strerror(code));
        QVERIFY(ErrorReasons::worded().contains(code));
        useLanguage(QStringLiteral("en"));
        QCOMPARE(ErrorReasons::reason(code), system);
        useLanguage(QStringLiteral("pt"));
        const QString portuguese = ErrorReasons::reason(code);
        QVERIFY(!portuguese.isEmpty());
        QVERIFY2(portuguese != system, qPrintable(portuguese));
        // line() puts only the file name, without its folder, before ": " and the reason.
        QCOMPARE(ErrorReasons::line(FileError{QStringLiteral("/pasta/apagar.txt"), code}),
                 QStringLiteral("apagar.txt: ") + portuguese);
    }

    // Every worded errno reads in English as the C library words it; the wait for another
    // writer of a folder's list of hidden items says who is in the way, in either language.
    void theEnglishReasonsAreTheCLibrarysAndTheLockWaitHasItsOwn()
    {
        // Every worded code except kHiddenListBusy must match strerror word for word;
        // kHiddenListBusy is a code of the program's own, so the C library has no text for it.
        useLanguage(QStringLiteral("en"));
        for (const int code : ErrorReasons::worded()) {
            if (code != ItemAttributes::kHiddenListBusy)
                QCOMPARE(ErrorReasons::reason(code), QString::fromLocal8Bit(std::strerror(code)));
        }
        QCOMPARE(ErrorReasons::reason(ItemAttributes::kHiddenListBusy),
                 QStringLiteral("Another program is changing this folder's list of hidden items."));
        useLanguage(QStringLiteral("pt"));
        QCOMPARE(ErrorReasons::line(FileError{QStringLiteral("/pasta/a.txt"), ItemAttributes::kHiddenListBusy}),
                 QStringLiteral("a.txt: Outro programa está alterando a lista de itens ocultos desta pasta."));
    }

    // EDOM is not in the worded set, so even a Portuguese window shows the C library's own text
    // for it.
    void anUnwordedReasonIsTheSystems()
    {
        useLanguage(QStringLiteral("pt"));
        QVERIFY(!ErrorReasons::worded().contains(EDOM));
        QCOMPARE(ErrorReasons::reason(EDOM), QString::fromLocal8Bit(std::strerror(EDOM)));
    }
};

PELMORA_TEST_MAIN(LanguageTest)
#include "tst_language.moc"
