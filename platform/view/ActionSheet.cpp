/*
 * Builds a full-screen dimmed view holding one panel of buttons, shows it in a new window of its
 * own, and slides the panel away after a choice. The constructor fixes the button indices in the
 * order destructive, others, cancel. buildPanel lays out an optional title label and one button
 * per index, parked just below the screen. showFromToolbar then animates the panel up to
 * panelRect. A tap or Escape goes through clickButtonAtIndex, which tells the delegate once;
 * slideOut then animates the panel down and deletes the window after the animation stops.
 */
#include "ActionSheet.h"

#include "ActionSheetDelegate.h"
#include "Application.h"
#include "Button.h"
#include "ButtonBackground.h"
#include "Label.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "Screen.h"
#include "Toolbar.h"
#include "Window.h"

#include <QKeyEvent>
#include <QPointer>

namespace {
constexpr double padding = 20;
constexpr double buttonHeight = 44;
constexpr double buttonGap = 8;
// The cancel button sits this far below the button before it, instead of buttonGap.
constexpr double cancelGap = 14;
constexpr double titleGap = 10;

const Color dimColor = Color::colorWithWhite(0, 0.4);
const Color panelColor = Color::colorWithRed(0.12, 0.17, 0.28, 0.92);
const Color otherFill = Color::colorWithWhite(0.9, 1);
const Color destructiveFill = Color::colorWithRed(0.78, 0.12, 0.1, 1);
const Color cancelFill = Color::colorWithWhite(0.22, 1);
const Color buttonBorder = Color::colorWithWhite(0, 0.6);

Font titleFont() { return Font::systemFontOfSize(13); }
} // namespace

// The sheet covers the whole screen so that its dim background lies over everything behind the
// panel.
ActionSheet::ActionSheet(const std::optional<QString>& title, ActionSheetDelegate* delegate,
                         const std::optional<QString>& cancelButtonTitle,
                         const std::optional<QString>& destructiveButtonTitle, const QStringList& otherButtonTitles)
    : View(Screen::mainScreen().bounds())
    , m_title(title)
    , m_delegate(delegate)
{
    setBackgroundColor(dimColor);
    setOpaque(false);
    // Focus lets keyPressEvent receive Escape.
    setFlag(ItemIsFocusable);
    if (destructiveButtonTitle) {
        m_destructiveButtonIndex = int(m_buttonTitles.size());
        m_buttonTitles.append(*destructiveButtonTitle);
    }
    // firstOtherButtonIndex stays -1 without other buttons. For example, with a destructive
    // button, two others and a cancel button, the indices are 0, then 1 and 2, then 3.
    if (!otherButtonTitles.isEmpty())
        m_firstOtherButtonIndex = int(m_buttonTitles.size());
    m_buttonTitles.append(otherButtonTitles);
    if (cancelButtonTitle) {
        m_cancelButtonIndex = int(m_buttonTitles.size());
        m_buttonTitles.append(*cancelButtonTitle);
    }
    // This must come after the titles and indices are set, because the layout loops over
    // numberOfButtons and reads the cancel and destructive indices.
    buildPanel();
}

ActionSheet::~ActionSheet() = default;

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    // QStringList::value gives an empty string for an index out of range.
    return m_buttonTitles.value(index);
}

Button* ActionSheet::buttonAtIndex(int index) const
{
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[std::size_t(index)] : nullptr;
}

QRectF ActionSheet::panelRect() const
{
    // The panel always exists after the constructor; this rect is its resting place, full width,
    // flush with the bottom edge.
    const double height = m_panel->bounds().height();
    return {0, bounds().bottom() - height, bounds().width(), height};
}

void ActionSheet::buildPanel()
{
    // Titles and buttons are inset by padding on both sides of the panel.
    const double width = bounds().width() - 2 * padding;
    double y = padding;
    auto panel = std::make_unique<View>();
    panel->setBackgroundColor(panelColor);
    if (m_title && !m_title->isEmpty()) {
        // The title is measured at the inner width, within at most 200 points of height, and the
        // label gets exactly that height.
        const QSizeF size = StringDrawing::sizeWithFont(*m_title, titleFont(), QSizeF(width, 200));
        auto label = std::make_unique<Label>(QRectF(padding, y, width, size.height()));
        label->setText(*m_title);
        label->setFont(titleFont());
        label->setTextColor(Color::colorWithWhite(0.85, 1));
        label->setTextAlignment(Qt::AlignHCenter);
        label->setNumberOfLines(0);
        label->setBackgroundColor(Color::clearColor());
        panel->addSubview(std::move(label));
        y += size.height() + titleGap;
    }
    for (int index = 0; index < numberOfButtons(); ++index) {
        // This adds only the difference between the two gaps, 14 - 8 = 6 points, and not when the
        // cancel button is the only button.
        if (index == m_cancelButtonIndex && index > 0)
            y += cancelGap - buttonGap;
        const bool plain = index != m_cancelButtonIndex && index != m_destructiveButtonIndex;
        const QRectF frame(padding, y, width, buttonHeight);
        auto button = std::make_unique<Button>(frame);
        button->setTitle(m_buttonTitles[index]);
        button->setTitleFont(Font::boldSystemFontOfSize(18));
        button->setTitleColor(plain ? Color::blackColor() : Color::whiteColor());
        // Cancel is dark, destructive is red, and the others are light. The plain ones therefore
        // get black titles, the rest white.
        const Color fill = index == m_cancelButtonIndex ? cancelFill : plain ? otherFill : destructiveFill;
        button->setBackgroundImage(ButtonBackground::rounded(frame.size(), fill, buttonBorder, 8));
        // The index is captured by value, so each button reports its own position.
        button->addTarget([this, index](Control&) { clickButtonAtIndex(index); }, Control::TouchUpInside);
        // The panel owns the button; the returned pointer is kept for buttonAtIndex.
        m_buttons.push_back(panel->addSubview(std::move(button)));
        y += buttonHeight + buttonGap;
    }
    // This drops the gap after the last button and adds bottom padding. For example, with no title
    // and two buttons, y = 20 + 2 × 52 = 124, so the height is 124 - 8 + 20 = 136.
    const double height = y - buttonGap + padding;
    // It rests below the screen until it is shown.
    panel->setFrame(QRectF(0, bounds().bottom(), bounds().width(), height));
    m_panel = addSubview(std::move(panel));
}

ActionSheet* ActionSheet::showFromToolbar(std::unique_ptr<ActionSheet> sheet, Toolbar&)
{
    if (!sheet)
        return nullptr;
    // The window belongs to the application until the sheet has gone.
    auto* window = new Window(Screen::mainScreen().bounds());
    // With the application as its parent, the window is destroyed with the application if the
    // sheet is never dismissed.
    window->setParent(&Application::sharedApplication());
    window->setOpaque(false);
    ActionSheet* shown = window->addSubview(std::move(sheet));
    window->makeKeyAndVisible();
    // Focus makes Escape reach keyPressEvent.
    shown->setFocus(Qt::ActiveWindowFocusReason);
    View::beginAnimations(slideInAnimationID);
    View::setAnimationDuration(slideDuration);
    View::setAnimationCurve(View::AnimationCurve::EaseOut);
    // The frame change inside the begin/commit block is animated, from below the screen up to
    // panelRect.
    shown->m_panel->setFrame(shown->panelRect());
    View::commitAnimations();
    return shown;
}

void ActionSheet::clickButtonAtIndex(int index)
{
    // Only the first valid choice counts; later taps, repeated Escapes and indices out of range
    // are ignored.
    if (m_chosen || index < 0 || index >= numberOfButtons())
        return;
    m_chosen = true;
    clearFocus();
    // The delegate may delete the sheet during the call. The guard then becomes null and slideOut,
    // which touches members, is skipped.
    const QPointer<ActionSheet> guard(this);
    if (m_delegate)
        m_delegate->actionSheet(*this, index);
    if (guard)
        slideOut();
}

void ActionSheet::slideOut()
{
    // A guarded pointer is used so that the stop callback deletes the window only if it still
    // exists.
    QPointer<Window> own = window();
    View::beginAnimations(slideOutAnimationID);
    View::setAnimationDuration(slideDuration);
    View::setAnimationCurve(View::AnimationCurve::EaseIn);
    View::setAnimationDidStopSelector([own](const QString&, bool, void*) {
        // Deletion is deferred to the main-thread queue rather than done inside the animation's
        // stop callback.
        RunLoop::performOnMainThread([own] { delete own.data(); });
    });
    // The panel moves down by the distance from its top to the screen bottom. For example, a top
    // of 344 on a 480-point screen moves it 136 points, just out of sight.
    m_panel->setFrame(m_panel->frame().translated(0, bounds().bottom() - m_panel->frame().top()));
    setAlpha(0);
    View::commitAnimations();
}

void ActionSheet::drawRect(QPainter&, const QRectF&)
{
}

void ActionSheet::keyPressEvent(QKeyEvent* event)
{
    // Without a cancel button, Escape is ignored so that it can pass on to other handlers.
    if (event->key() == Qt::Key_Escape && m_cancelButtonIndex >= 0) {
        clickButtonAtIndex(m_cancelButtonIndex);
        event->accept();
        return;
    }
    event->ignore();
}
