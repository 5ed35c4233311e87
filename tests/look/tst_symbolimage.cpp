/*
 * Checks symbolImage, which draws a named symbol as an icon in a given tint, and placeIcon.
 * coverage renders an icon at 32 by 32 pixels and scale 1, and counts its near-opaque pixels,
 * those of them whose colour strays from the tint, and its highest alpha. The tint test renders
 * every bar symbol either through the system icon folder, skipped when Adwaita is not installed,
 * or with theme lookup pointed at the test environment's root, and saves and restores the global
 * theme settings around it.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "look/SymbolImage.h"
#include "model/Icons.h"

#include <QDir>
#include <QPixmapCache>

using namespace Qt::StringLiterals;

namespace {

struct Coverage {
    // Pixels with alpha of at least 250; fainter edge pixels from anti-aliasing are left out of
    // both counts.
    int opaquePixels = 0;
    int strayPixels = 0; // opaque pixels of another colour than the tint
    // Highest alpha over every pixel, faint ones included; the disabled test bounds it.
    int maxAlpha = 0;
};

Coverage coverage(const QIcon& icon, const QColor& tint, QIcon::Mode mode = QIcon::Normal)
{
    // A fixed size and scale 1 keep the counts independent of the screen; ARGB32 makes pixelColor
    // return straight, unpremultiplied channels to compare with the tint.
    const QImage image = icon.pixmap(QSize(32, 32), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            result.maxAlpha = qMax(result.maxAlpha, pixel.alpha());
            if (pixel.alpha() < 250)
                continue;
            ++result.opaquePixels;
            // A tolerance of 8 per channel allows for rounding in the tinting: a white tint with a
            // pixel of 250,250,250 passes, one of 200,200,200 is stray.
            if (qAbs(pixel.red() - tint.red()) > 8 || qAbs(pixel.green() - tint.green()) > 8
                || qAbs(pixel.blue() - tint.blue()) > 8)
                ++result.strayPixels;
        }
    }
    return result;
}

// The symbol names the window's bars use; each must exist in the theme and draw only in the tint.
const QStringList kBarSymbols{
    u"arrow.left"_s, u"arrow.right"_s, u"arrow.up"_s, u"arrow.clockwise"_s, u"magnifyingglass"_s,
    u"xmark.circle.fill"_s, u"chevron.right"_s, u"plus.circle.fill"_s, u"folder.badge.plus"_s,
    u"doc.text"_s, u"scissors"_s, u"doc.on.doc"_s, u"doc.on.clipboard"_s, u"character.cursor.ibeam"_s,
    u"square.and.arrow.up"_s, u"trash"_s, u"arrow.up.arrow.down"_s, u"list.bullet.rectangle"_s,
    u"list.bullet"_s, u"square.grid.3x3"_s, u"square.grid.2x2"_s, u"square"_s, u"ellipsis"_s,
    u"sidebar.right"_s, u"house.fill"_s, u"desktopcomputer"_s, u"photo.on.rectangle.angled"_s,
};

} // namespace

class TestSymbolImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unknownNameGivesEmptyImage()
    {
        // An unknown name gives a null icon, no pixmap and no freedesktop name to look up.
        const QIcon icon = symbolImage(u"no.such.symbol"_s, Qt::black);
        QVERIFY(icon.isNull());
        QVERIFY(icon.pixmap(QSize(18, 18)).isNull());
        QVERIFY(freedesktopSymbolName(u"no.such.symbol"_s).isEmpty());
    }

    // The theme's symbol, or the painted stand-in without a theme: either way drawn, and drawn
    // only in the tint, so white symbols read on the dark palette.
    void tintedInEveryColour_data()
    {
        QTest::addColumn<bool>("theme");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("theme, black") << true << QColor(Qt::black);
        QTest::newRow("theme, white") << true << QColor(Qt::white);
        QTest::newRow("theme, orange") << true << QColor(0xff, 0x95, 0x00);
        QTest::newRow("painted, white") << false << QColor(Qt::white);
        QTest::newRow("painted, teal") << false << QColor(0x30, 0xb0, 0xc7);
    }

    void tintedInEveryColour()
    {
        QFETCH(bool, theme);
        QFETCH(QColor, tint);
        // Headless, the platform names no icon folders at all; the theme rows look where
        // scripts/setup installs the theme.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        if (theme && !QDir(u"/usr/share/icons/Adwaita"_s).exists())
            QSKIP("the icon theme is not installed");
        // Theme lookup is global, so the originals saved above are restored below, and the pixmap
        // cache is cleared on both sides so no icon drawn under the other setting is reused.
        QIcon::setThemeSearchPaths({theme ? u"/usr/share/icons"_s : TestEnvironment::root()});
        QIcon::setThemeName(u"hicolor"_s);
        QPixmapCache::clear();
        // Makes Icons pick up the theme settings just made.
        Icons::useInstalledTheme();
        for (const QString& name : kBarSymbols) {
            // A name the theme lacks would fall back to the painted glyph on every system.
            if (theme)
                QVERIFY2(QIcon::hasThemeIcon(freedesktopSymbolName(name)), qPrintable(name));
            const Coverage drawn = coverage(symbolImage(name, tint), tint);
            // More than 4 opaque pixels counts as drawn; any single opaque pixel off the tint
            // fails the symbol.
            QVERIFY2(drawn.opaquePixels > 4, qPrintable(name));
            QVERIFY2(drawn.strayPixels == 0, qPrintable(name));
        }
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
        QPixmapCache::clear();
    }

    void disabledIsFainter()
    {
        const QIcon icon = symbolImage(u"trash"_s, Qt::black);
        QCOMPARE(coverage(icon, Qt::black).maxAlpha, 255);
        // The disabled rendering must peak at alpha 116 or less out of 255, under half of the
        // normal peak.
        QVERIFY(coverage(icon, Qt::black, QIcon::Disabled).maxAlpha <= 116);
    }

    void placeIcons()
    {
        // Each fixed place, a search included, must give a non-empty 16-pixel icon.
        for (const Place& place : {Place::home(), Place::thisPC(), Place::gallery(), Place::search(u"x"_s, u"/"_s)})
            QVERIFY2(!placeIcon(place).pixmap(QSize(16, 16)).isNull(), qPrintable(place.title()));
        // A folder shows its own icon, custom or of its type.
        QCOMPARE(placeIcon(Place::folder(QDir::homePath())).cacheKey(), Icons::icon(QDir::homePath()).cacheKey());
    }
};

PELMORA_WIDGETS_TEST_MAIN(TestSymbolImage)
#include "tst_symbolimage.moc"
