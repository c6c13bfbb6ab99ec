#pragma once

#include "View.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AlertViewDelegate;
class Button;
class Window;

// A question for the user in a rounded dark-blue box, centred in a window of
// its own above every other window, the screen behind it dimmed; texts are
// drawn as plain text. It ends with exactly one button choice.
//
// Button indices: the cancel button is 0 when there is one, the other
// buttons follow in the order given. Keys: Return chooses the first other
// button (the cancel button when there is none), Escape the cancel button
// (nothing without one). The front alert has the keyboard; when it goes the
// one below takes it back.
//
// Ownership: made with std::make_unique and handed to show(); from then on
// its window owns it, and it is deleted at the end of the run-loop turn in
// which a button was chosen (or with the Application). The delegate is not
// owned and is optional. Main thread only.
class AlertView : public View {
    Q_OBJECT

public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const std::optional<QString>& cancelButtonTitle, const QStringList& otherButtonTitles);
    ~AlertView() override;

    // Shows alert above everything and gives it the keyboard. Returns it,
    // for as long as it is shown.
    static AlertView* show(std::unique_ptr<AlertView> alert);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    AlertViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(AlertViewDelegate* delegate) { m_delegate = delegate; }

    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const;
    // -1 without a cancel button.
    int cancelButtonIndex() const { return m_hasCancelButton ? 0 : -1; }
    // -1 without other buttons.
    int firstOtherButtonIndex() const;
    bool isVisible() const { return m_shown && !m_chosen; }
    // The button view of index, for where it is drawn.
    Button* buttonAtIndex(int index) const;
    // The box, in the alert's coordinates (the screen's).
    QRectF boxRect() const { return m_boxRect; }

    // Chooses the button at index as a tap would: the delegate hears of it
    // and the alert goes. Does nothing once a button was chosen.
    void clickButtonAtIndex(int index);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutBox();
    void takeKeyboardIfFront();

    QString m_title;
    QString m_message;
    AlertViewDelegate* m_delegate;
    bool m_hasCancelButton;
    QStringList m_buttonTitles; // in index order
    std::vector<Button*> m_buttons; // subviews, in index order
    QRectF m_boxRect;
    QRectF m_titleRect;
    QRectF m_messageRect;
    bool m_shown = false;
    bool m_chosen = false;
};
