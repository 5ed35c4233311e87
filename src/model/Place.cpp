/*
 * Builds each kind of place through a named factory over one private constructor. It builds the
 * title through Places and Lang at each call, and compares places only by the fields their kind
 * uses.
 */
#include "Place.h"

#include "Lang.h"
#include "Places.h"
#include "platform/Text.h"

Place::Place(Kind kind, QString url, QString query)
    : m_kind(kind), m_url(std::move(url)), m_query(std::move(query))
{
}

Place Place::folder(const QString& path) { return Place(Kind::folder, path, {}); }
Place Place::search(const QString& query, const QString& scope) { return Place(Kind::search, scope, query); }
Place Place::home() { return Place(Kind::home, {}, {}); }
Place Place::thisPC() { return Place(Kind::thisPC, {}, {}); }
Place Place::gallery() { return Place(Kind::gallery, {}, {}); }

QString Place::title() const
{
    switch (m_kind) {
    case Kind::folder:
        return Places::displayName(m_url);
    case Kind::search:
        // The Portuguese words are translated one by one around the raw query, which stays in
        // curly quotes.
        return Lang::text(QStringLiteral("Resultados de")) + QStringLiteral(" \u201C") + m_query
            + QStringLiteral("\u201D ") + Lang::text(QStringLiteral("em")) + QLatin1Char(' ')
            + Places::displayName(m_url);
    case Kind::home:
        return Lang::text(QStringLiteral("Início"));
    case Kind::thisPC:
        return Lang::text(QStringLiteral("Este Computador"));
    case Kind::gallery:
        return Lang::text(QStringLiteral("Galeria"));
    }
    return {};
}

bool Place::operator==(const Place& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::folder:
        return m_url == other.m_url;
    case Kind::search:
        // Queries compare through Text::equal, while the scope path must match exactly.
        return Text::equal(m_query, other.m_query) && m_url == other.m_url;
    default:
        return true;
    }
}

size_t qHash(const Place& place, size_t seed)
{
    // Kind, scope and the NFC form of the query feed the hash. Home, thisPC and gallery always
    // have empty fields, so they hash by kind alone.
    return qHashMulti(seed, int(place.kind()), place.url(), Text::nfc(place.query()));
}
