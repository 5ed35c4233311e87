#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// What a window shows: a folder, the results of a file-name search, the home page, the page
// of this computer or the gallery. Compared by value.
class Place {
public:
    enum class Kind { folder, search, home, thisPC, gallery };

    Place() = default; // the home page
    static Place folder(const QString& path);
    static Place search(const QString& query, const QString& scope);
    static Place home();
    static Place thisPC();
    static Place gallery();

    Kind kind() const { return m_kind; }
    bool isFolder() const { return m_kind == Kind::folder; }
    bool isSearch() const { return m_kind == Kind::search; }
    // The folder's path, or the search's scope; empty for the other places.
    const QString& url() const { return m_url; }
    // The search's query text; empty for the other places.
    const QString& query() const { return m_query; }

    // The translated title, computed anew at each read (the language may have changed).
    QString title() const;

    bool operator==(const Place& other) const;
    bool operator!=(const Place& other) const { return !(*this == other); }

private:
    Place(Kind kind, QString url, QString query);

    Kind m_kind = Kind::home;
    QString m_url;
    QString m_query;
};

size_t qHash(const Place& place, size_t seed = 0);

Q_DECLARE_METATYPE(Place)
