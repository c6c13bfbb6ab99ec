#pragma once

#include "View.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ActionSheetDelegate;
class Button;
class Toolbar;

// A choice of actions on a panel that slides up from the bottom of the
// screen, in a window of its own above everything, the screen behind it
// dimmed: an optional title, an optional destructive button (red) on top,
// the other buttons, and the cancel button at the bottom.
//
// Button indices, the platform's: the destructive button first (when there
// is one), then the other buttons in the order given, then the cancel
// button. A tap on a button, or Escape for the cancel button, tells the
// delegate once; the panel then slides away and the sheet is deleted.
//
// Ownership: made with std::make_unique and handed to showFromToolbar();
// then its window owns it. The delegate is not owned. Main thread only.
class ActionSheet : public View {
    Q_OBJECT

public:
    static constexpr double slideDuration = 0.3;
    static inline const QString slideInAnimationID = QStringLiteral("ActionSheetSlideIn");
    static inline const QString slideOutAnimationID = QStringLiteral("ActionSheetSlideOut");

    ActionSheet(const std::optional<QString>& title, ActionSheetDelegate* delegate,
                const std::optional<QString>& cancelButtonTitle,
                const std::optional<QString>& destructiveButtonTitle, const QStringList& otherButtonTitles);
    ~ActionSheet() override;

    // Slides sheet up from the bottom of the screen, above toolbar's window.
    // Returns it, for as long as it is shown.
    static ActionSheet* showFromToolbar(std::unique_ptr<ActionSheet> sheet, Toolbar& toolbar);

    std::optional<QString> title() const { return m_title; }
    ActionSheetDelegate* delegate() const { return m_delegate; }
    void setDelegate(ActionSheetDelegate* delegate) { m_delegate = delegate; }

    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    int destructiveButtonIndex() const { return m_destructiveButtonIndex; }
    int firstOtherButtonIndex() const { return m_firstOtherButtonIndex; }
    Button* buttonAtIndex(int index) const;
    // The panel, in the sheet's coordinates (the screen's), where it rests when shown.
    QRectF panelRect() const;

    // Chooses the button at index as a tap would. Does nothing once a button was chosen.
    void clickButtonAtIndex(int index);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildPanel();
    void slideOut();

    std::optional<QString> m_title;
    ActionSheetDelegate* m_delegate;
    QStringList m_buttonTitles; // in index order
    int m_cancelButtonIndex = -1;
    int m_destructiveButtonIndex = -1;
    int m_firstOtherButtonIndex = -1;
    View* m_panel = nullptr;
    std::vector<Button*> m_buttons;
    bool m_chosen = false;
};
