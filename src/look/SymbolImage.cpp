/*
 * Maps symbol names through a constant table to freedesktop icon names and fallback glyphs.
 * symbolImage() finds the entry and wraps it in an icon engine that renders tinted pixmaps on
 * demand and caches them by name, colour and pixel size. The engine uses the theme icon when it
 * exists, otherwise the glyph in the application font, otherwise a rounded square. placeIcon() and
 * viewModeSymbol() turn places and view modes into these names or icons.
 */
#include "SymbolImage.h"

#include "PlatformColours.h"

#include "model/Icons.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Its views point at string literals, so every entry lives for the whole run.
struct Symbol {
    QStringView name;
    QStringView freedesktop;
    // Stands for the symbol when the theme lacks the icon.
    char16_t glyph;
};

// Symbol names to the closest icon of the freedesktop icon naming list (and the names
// common symbolic themes add to it).
constexpr std::array kSymbols{
    Symbol{u"arrow.left", u"go-previous-symbolic", u'←'},
    Symbol{u"arrow.right", u"go-next-symbolic", u'→'},
    Symbol{u"arrow.up", u"go-up-symbolic", u'↑'},
    Symbol{u"arrow.clockwise", u"view-refresh-symbolic", u'↻'},
    Symbol{u"arrow.up.arrow.down", u"view-sort-ascending-symbolic", u'⇅'},
    Symbol{u"arrow.uturn.backward", u"edit-undo-symbolic", u'↶'},
    Symbol{u"chevron.right", u"go-next-symbolic", u'›'},
    Symbol{u"chevron.down", u"pan-down-symbolic", u'⌄'},
    Symbol{u"magnifyingglass", u"edit-find-symbolic", u'⚲'},
    Symbol{u"xmark", u"window-close-symbolic", u'✕'},
    Symbol{u"xmark.circle.fill", u"edit-clear-symbolic", u'⊗'},
    Symbol{u"plus.circle.fill", u"list-add-symbolic", u'⊕'},
    Symbol{u"house.fill", u"user-home-symbolic", u'⌂'},
    Symbol{u"desktopcomputer", u"computer-symbolic", u'▭'},
    Symbol{u"photo.on.rectangle.angled", u"image-x-generic-symbolic", u'▨'},
    Symbol{u"photo", u"image-x-generic-symbolic", u'▨'},
    Symbol{u"film", u"video-x-generic-symbolic", u'▶'},
    Symbol{u"folder", u"folder-symbolic", u'▬'},
    Symbol{u"folder.fill", u"folder-symbolic", u'▬'},
    Symbol{u"folder.badge.plus", u"folder-new-symbolic", u'+'},
    Symbol{u"doc", u"text-x-generic-symbolic", u'▯'},
    Symbol{u"doc.text", u"document-new-symbolic", u'≡'},
    Symbol{u"doc.on.doc", u"edit-copy-symbolic", u'❐'},
    Symbol{u"doc.on.clipboard", u"edit-paste-symbolic", u'▤'},
    Symbol{u"scissors", u"edit-cut-symbolic", u'✂'},
    Symbol{u"character.cursor.ibeam", u"insert-text-symbolic", u'I'},
    Symbol{u"square.and.arrow.up", u"send-to-symbolic", u'⇪'},
    Symbol{u"trash", u"user-trash-symbolic", u'⌫'},
    Symbol{u"list.bullet.rectangle", u"view-list-symbolic", u'☰'},
    Symbol{u"list.bullet", u"view-list-bullet-symbolic", u'≣'},
    Symbol{u"square.grid.3x3", u"view-app-grid-symbolic", u'▦'},
    Symbol{u"square.grid.2x2", u"view-grid-symbolic", u'⊞'},
    Symbol{u"square", u"view-paged-symbolic", u'□'},
    Symbol{u"ellipsis", u"view-more-horizontal-symbolic", u'⋯'},
    Symbol{u"sidebar.right", u"sidebar-show-right-symbolic", u'◨'},
    Symbol{u"externaldrive", u"drive-removable-media-symbolic", u'⛁'},
    Symbol{u"internaldrive", u"drive-harddisk-symbolic", u'⛁'},
    Symbol{u"pin", u"view-pin-symbolic", u'⚲'},
    Symbol{u"info.circle", u"dialog-information-symbolic", u'ⓘ'},
    Symbol{u"eye", u"view-reveal-symbolic", u'◉'},
    Symbol{u"clock", u"document-open-recent-symbolic", u'◷'},
    Symbol{u"checkmark", u"object-select-symbolic", u'✓'},
    Symbol{u"play.fill", u"media-playback-start-symbolic", u'▶'},
    Symbol{u"pause.fill", u"media-playback-pause-symbolic", u'❚'},
    Symbol{u"speaker.wave.2.fill", u"audio-volume-high-symbolic", u'♪'},
    Symbol{u"speaker.slash.fill", u"audio-volume-muted-symbolic", u'×'},
};

// Exact, case-sensitive linear match on the name. Several entries share a freedesktop name, but
// names are looked up one by one.
const Symbol* findSymbol(QStringView name)
{
    for (const Symbol& symbol : kSymbols) {
        if (symbol.name == name)
            return &symbol;
    }
    return nullptr;
}

// Draws one symbol tinted at any requested size. Rendered pixmaps are kept in the application's
// pixmap cache, since every bar redraw asks for the same few images again.
class SymbolIconEngine final : public QIconEngine {
public:
    // Keeps a reference to the static table entry, not a copy.
    SymbolIconEngine(const Symbol& symbol, const QColor& colour)
        : m_symbol(symbol)
        , m_colour(colour)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Renders at the target device's pixel ratio. With no device it uses 1.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Example: a 16×16 request at scale 2 renders 32×32 pixels. An empty size gives a null
        // pixmap.
        const QSize pixels = (QSizeF(size) * scale).toSize();
        if (pixels.isEmpty())
            return QPixmap();
        const QColor colour = mode == QIcon::Disabled ? PlatformColours::faded(m_colour, 0.45) : m_colour;
        // The key holds the name, the final colour as hex RGBA and the pixel size, so the disabled
        // tint and other colours are cached apart. The icon state plays no part in drawing, so it
        // is left out.
        const QString key = u"pelmora-symbol:%1:%2:%3x%4"_s.arg(m_symbol.name, QString::number(colour.rgba(), 16))
                                .arg(pixels.width())
                                .arg(pixels.height());
        QPixmap pixmap;
        // On a miss, or after the cache has evicted the entry, the image is rendered again and
        // stored.
        if (!QPixmapCache::find(key, &pixmap)) {
            pixmap = QPixmap::fromImage(render(pixels, colour));
            QPixmapCache::insert(key, pixmap);
        }
        // Set on the returned copy, so a 32×32 pixmap at scale 2 draws as 16×16 logical pixels.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // Any requested size can be rendered, so it is returned unchanged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SymbolIconEngine(m_symbol, m_colour); }
    QString key() const override { return u"PelmoraSymbol"_s; }
    QString iconName() override { return m_symbol.name.toString(); }
    // Never null, because rendering always falls back to a glyph or a square.
    bool isNull() override { return false; }

private:
    QImage render(const QSize& pixels, const QColor& colour) const
    {
        // A transparent premultiplied image, so that only the painted shape shows.
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        Icons::useInstalledTheme();
        const QIcon themed = QIcon::fromTheme(m_symbol.freedesktop.toString());
        if (!themed.isNull()) {
            // Symbolic icons are single-colour shapes: keeping their coverage and replacing the
            // colour gives the tint.
            themed.paint(&painter, image.rect());
            // SourceIn keeps the destination's alpha and replaces its colour. A pixel at 60 %
            // coverage becomes `colour` at 60 %, scaled again by the colour's own alpha.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), colour);
        } else {
            paintGlyph(painter, QRectF(image.rect()), colour);
        }
        return image;
    }

    void paintGlyph(QPainter& painter, const QRectF& box, const QColor& colour) const
    {
        QFont font = QGuiApplication::font();
        // The glyph's pixel size is 90 % of the box height, at least 1. A 32-pixel box gives 29.
        font.setPixelSize(qMax(1, qRound(box.height() * 0.9)));
        const QFontMetricsF metrics(font);
        if (metrics.inFontUcs4(m_symbol.glyph)) {
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(box, Qt::AlignCenter, QString(QChar(m_symbol.glyph)));
            return;
        }
        // No font has the glyph either: a plain rounded square still marks the control.
        const qreal inset = box.width() * 0.2;
        QPainterPath square;
        square.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), inset / 2, inset / 2);
        painter.fillPath(square, colour);
    }

    const Symbol& m_symbol;
    QColor m_colour;
};

} // namespace

// An unknown name gives a null QIcon.
QIcon symbolImage(const QString& name, const QColor& colour)
{
    const Symbol* symbol = findSymbol(name);
    if (!symbol)
        return QIcon();
    return QIcon(new SymbolIconEngine(*symbol, colour));
}

QIcon placeIcon(const Place& place)
{
    switch (place.kind()) {
    case Place::Kind::search:
        // The colour is read from the application palette at call time and fixed in the icon, so a
        // palette change needs a new call.
        return symbolImage(u"magnifyingglass"_s, PlatformColours::secondary(QGuiApplication::palette()));
    case Place::Kind::home:
        return symbolImage(u"house.fill"_s, PlatformColours::orange());
    case Place::Kind::thisPC:
        return symbolImage(u"desktopcomputer"_s, PlatformColours::systemBlue());
    case Place::Kind::gallery:
        return symbolImage(u"photo.on.rectangle.angled"_s, PlatformColours::systemTeal());
    case Place::Kind::folder:
        return Icons::folderIcon(place.url());
    }
    // Reached only for a value outside the listed kinds.
    return QIcon();
}

QString freedesktopSymbolName(const QString& name)
{
    const Symbol* symbol = findSymbol(name);
    return symbol ? symbol->freedesktop.toString() : QString();
}

// Each mode maps to a name that is in kSymbols, so symbolImage() can draw it.
QString viewModeSymbol(ViewMode mode)
{
    switch (mode) {
    case ViewMode::details:
        return u"list.bullet.rectangle"_s;
    case ViewMode::list:
        return u"list.bullet"_s;
    case ViewMode::mediumIcons:
        return u"square.grid.3x3"_s;
    case ViewMode::largeIcons:
        return u"square.grid.2x2"_s;
    case ViewMode::extraLargeIcons:
        return u"square"_s;
    }
    return QString();
}
