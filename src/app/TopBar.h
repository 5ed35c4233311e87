#pragma once

#include <QPointer>
#include <QWidget>

class AddressBar;
class NavButton;
class SearchBox;
class TarrowState;

// The first row of a browser window: back, forward, up and refresh, the address bar taking
// the width that is left, and the search box.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(TarrowState* state, QWidget* parent = nullptr);

    NavButton* backButton() const { return m_back; }
    NavButton* forwardButton() const { return m_forward; }
    NavButton* upButton() const { return m_up; }
    NavButton* refreshButton() const { return m_refresh; }
    AddressBar* addressBar() const { return m_address; }
    SearchBox* searchBox() const { return m_search; }

private:
    void showState();

    QPointer<TarrowState> m_state;
    NavButton* m_back = nullptr;
    NavButton* m_forward = nullptr;
    NavButton* m_up = nullptr;
    NavButton* m_refresh = nullptr;
    AddressBar* m_address = nullptr;
    SearchBox* m_search = nullptr;
};
