/*
 * Builds a full-screen dimmed view with a centred box of title, message and buttons, shows it in a
 * window of its own, and tears it down after one choice. The constructor puts the cancel title
 * first, makes one Button subview per title, and layoutBox computes the box, the text rects and
 * the button frames once. drawRect paints the box and the texts, while the buttons draw
 * themselves. show parents a new window to the application and hooks keyWindowChanged so that the
 * alert in the key window takes focus. clickButtonAtIndex hides the window, tells the delegate and
 * defers deleting the window.
 */
#include "AlertView.h"

#include "AlertViewDelegate.h"
#include "Application.h"
#include "Button.h"
#include "ButtonBackground.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "Screen.h"
#include "Window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr double boxWidth = 284;
constexpr double boxRadius = 10;
constexpr double padding = 14;
constexpr double textGap = 8;
constexpr double buttonHeight = 43;
constexpr double buttonGap = 8;

const Color dimColor = Color::colorWithWhite(0, 0.4);
const Color boxTop = Color::colorWithRed(0.22, 0.32, 0.55, 0.95);
const Color boxBottom = Color::colorWithRed(0.08, 0.14, 0.32, 0.95);
const Color boxBorder = Color::colorWithWhite(1, 0.85);
const Color otherButtonFill = Color::colorWithRed(0.28, 0.38, 0.6, 1);
const Color cancelButtonFill = Color::colorWithRed(0.12, 0.18, 0.34, 1);
const Color buttonBorder = Color::colorWithWhite(1, 0.5);

Font titleFont() { return Font::boldSystemFontOfSize(18); }
Font messageFont() { return Font::systemFontOfSize(16); }
} // namespace

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const std::optional<QString>& cancelButtonTitle, const QStringList& otherButtonTitles)
    : View(Screen::mainScreen().bounds())
    , m_title(title)
    , m_message(message)
    , m_delegate(delegate)
    , m_hasCancelButton(cancelButtonTitle.has_value())
{
    setBackgroundColor(dimColor);
    setOpaque(false);
    // Focus lets keyPressEvent receive Return and Escape.
    setFlag(ItemIsFocusable);
    if (cancelButtonTitle)
        m_buttonTitles.append(*cancelButtonTitle);
    m_buttonTitles.append(otherButtonTitles);
    for (int index = 0; index < m_buttonTitles.size(); ++index) {
        auto button = std::make_unique<Button>();
        button->setTitle(m_buttonTitles[index]);
        button->setTitleFont(Font::boldSystemFontOfSize(16));
        button->addTarget([this, index](Control&) { clickButtonAtIndex(index); }, Control::TouchUpInside);
        // The buttons are direct subviews of the alert; the pointers are kept in index order for
        // layout and buttonAtIndex.
        m_buttons.push_back(addSubview(std::move(button)));
    }
    // Layout is done once, against the screen-sized bounds given above.
    layoutBox();
}

AlertView::~AlertView() = default;

AlertView* AlertView::show(std::unique_ptr<AlertView> alert)
{
    if (!alert)
        return nullptr;
    // The window belongs to the application until a button is chosen.
    auto* window = new Window(Screen::mainScreen().bounds());
    window->setParent(&Application::sharedApplication());
    window->setOpaque(false);
    AlertView* shown = window->addSubview(std::move(alert));
    // m_shown gates takeKeyboardIfFront and isVisible, so an alert that was never shown never
    // takes focus.
    shown->m_shown = true;
    // The front alert has the keyboard; the one below takes it back when
    // the front one goes.
    connect(&Application::sharedApplication(), &Application::keyWindowChanged, shown, &AlertView::takeKeyboardIfFront);
    window->makeKeyAndVisible();
    // This is also called directly, so focus does not depend on the signal firing during
    // makeKeyAndVisible.
    shown->takeKeyboardIfFront();
    return shown;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return m_buttonTitles.value(index);
}

int AlertView::firstOtherButtonIndex() const
{
    const int first = m_hasCancelButton ? 1 : 0;
    // For example, with only a cancel button the titles hold 1, so 1 < 1 fails and the result is
    // -1.
    return first < m_buttonTitles.size() ? first : -1;
}

Button* AlertView::buttonAtIndex(int index) const
{
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[std::size_t(index)] : nullptr;
}

void AlertView::layoutBox()
{
    const double textWidth = boxWidth - 2 * padding;
    // Texts wrap at the inner width, within at most 1000 points of height.
    const QSizeF limit(textWidth, 1000);
    const double titleHeight = m_title.isEmpty() ? 0 : StringDrawing::sizeWithFont(m_title, titleFont(), limit).height();
    const double messageHeight = m_message.isEmpty() ? 0 : StringDrawing::sizeWithFont(m_message, messageFont(), limit).height();
    // Two buttons stand side by side (the cancel button on the left); one,
    // or more than two, stand one above the other, the cancel button last.
    const int count = int(m_buttons.size());
    const bool sideBySide = count == 2;
    const int rows = sideBySide ? 1 : count;
    // For example, three stacked buttons take 3 × 43 + 2 × 8 = 145 points, while two side by side
    // take one row of 43.
    const double buttonsHeight = rows > 0 ? rows * buttonHeight + (rows - 1) * buttonGap : 0;
    const double textHeight = titleHeight + (titleHeight > 0 && messageHeight > 0 ? textGap : 0) + messageHeight;
    // The padding between texts and buttons is added only when both exist. For example, a title of
    // 22, a message of 40 and two buttons give 14 + 70 + 14 + 43 + 14 = 155.
    const double height = padding + textHeight + (textHeight > 0 && count > 0 ? padding : 0) + buttonsHeight + padding;

    const QRectF screen = bounds();
    // The box is centred on the screen.
    m_boxRect = QRectF(screen.center().x() - boxWidth / 2, screen.center().y() - height / 2, boxWidth, height);
    m_titleRect = QRectF(m_boxRect.left() + padding, m_boxRect.top() + padding, textWidth, titleHeight);
    m_messageRect = QRectF(m_titleRect.left(), m_titleRect.bottom() + (titleHeight > 0 ? textGap : 0), textWidth,
                           messageHeight);

    // The buttons are bottom-aligned inside the box, so the text area takes the space above them.
    const double buttonsTop = m_boxRect.bottom() - padding - buttonsHeight;
    for (int index = 0; index < count; ++index) {
        QRectF frame;
        if (sideBySide) {
            // Each half is (256 - 8) / 2 = 124 points wide; index 0, the cancel button when there
            // is one, goes on the left.
            const double width = (textWidth - buttonGap) / 2;
            frame = QRectF(m_boxRect.left() + padding + index * (width + buttonGap), buttonsTop, width, buttonHeight);
        } else {
            // The cancel button (index 0) goes to the bottom row.
            const int row = m_hasCancelButton ? (index == 0 ? count - 1 : index - 1) : index;
            frame = QRectF(m_boxRect.left() + padding, buttonsTop + row * (buttonHeight + buttonGap), textWidth, buttonHeight);
        }
        Button* button = m_buttons[std::size_t(index)];
        button->setFrame(frame);
        const bool cancel = m_hasCancelButton && index == 0;
        button->setBackgroundImage(ButtonBackground::rounded(frame.size(), cancel ? cancelButtonFill : otherButtonFill,
                                                             buttonBorder, 6));
    }
}

void AlertView::drawRect(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(m_boxRect.topLeft(), m_boxRect.bottomLeft());
    gradient.setColorAt(0, boxTop.qColor());
    gradient.setColorAt(1, boxBottom.qColor());
    painter.setBrush(gradient);
    painter.setPen(QPen(boxBorder.qColor(), 2));
    // The 2-point pen is centred on the path, so insetting by 1 keeps the outer edge of the stroke
    // on m_boxRect.
    painter.drawRoundedRect(m_boxRect.adjusted(1, 1, -1, -1), boxRadius, boxRadius);

    // Texts are plain text, whatever markup they hold.
    Color::whiteColor().setFill(painter);
    if (!m_title.isEmpty())
        StringDrawing::drawInRect(painter, m_title, m_titleRect, titleFont(), Qt::AlignHCenter);
    if (!m_message.isEmpty())
        StringDrawing::drawInRect(painter, m_message, m_messageRect, messageFont(), Qt::AlignHCenter);
}

void AlertView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no buttons at all this passes -1, which clickButtonAtIndex ignores.
        clickButtonAtIndex(firstOtherButtonIndex() >= 0 ? firstOtherButtonIndex() : cancelButtonIndex());
        event->accept();
        return;
    case Qt::Key_Escape:
        // Without a cancel button this passes -1, which is ignored, though the key is still
        // accepted.
        clickButtonAtIndex(cancelButtonIndex());
        event->accept();
        return;
    default:
        event->ignore();
    }
}

void AlertView::takeKeyboardIfFront()
{
    Window* own = window();
    // This runs on every key-window change, but only the alert whose own window became key takes
    // focus; chosen or unshown alerts never do.
    if (m_shown && !m_chosen && own && own->isKeyWindow())
        setFocus(Qt::ActiveWindowFocusReason);
}

void AlertView::clickButtonAtIndex(int index)
{
    if (m_chosen || index < 0 || index >= numberOfButtons())
        return;
    m_chosen = true;
    clearFocus();
    // A guarded pointer is used because the delegate may delete the window; deleting a null
    // pointer later does nothing.
    QPointer<Window> own = window();
    // The window is hidden before the delegate runs, so the alert is already gone from the screen
    // during the call.
    if (own)
        own->setHidden(true);
    if (m_delegate)
        m_delegate->alertView(*this, index);
    // Not inside the tap or key press that chose the button: the window
    // and the alert in it go at the end of this turn.
    RunLoop::performOnMainThread([own] { delete own.data(); });
}
