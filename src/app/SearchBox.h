#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class SymbolButton;
class TarrowState;

// The search box of the top bar: a live filter of the shown folder, written into the model at
// every edit (no delay), whose Return runs the file-name search in the subfolders.
class SearchBox : public QWidget {
    Q_OBJECT
public:
    explicit SearchBox(TarrowState* state, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    SymbolButton* clearButton() const { return m_clear; }

    static constexpr int kWidth = 250;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showState();
    void paintSymbol();

    QPointer<TarrowState> m_state;
    QLabel* m_symbol = nullptr;
    QLineEdit* m_field = nullptr;
    SymbolButton* m_clear = nullptr;
};
