/*
 * Puts a styled QLineEdit into the bar's graphics scene through a proxy widget, and passes its
 * signals and focus changes to the delegate. The constructor connects the field's textEdited and
 * returnPressed signals and the Cancel item's action to delegate calls. Return and Cancel are
 * dropped while the bar is not editable; text edits are reported either way. An event filter on
 * the field turns FocusIn and FocusOut into begin-editing and end-editing calls. Layout puts the
 * proxy at textFieldRect(), which shrinks the field on the right to leave room for the Cancel
 * button when it is shown.
 */
#include "SearchBar.h"

#include "SearchBarDelegate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>

#include <algorithm>

namespace {
// A rounded white field with a grey rim, as a search field looks.
const char* const fieldStyle = "QLineEdit { background: white; color: black; border: 1px solid rgb(120, 120, 120);"
                               " border-radius: 14px; padding: 0 10px; }"
                               "QLineEdit:read-only { color: rgb(80, 80, 80); }";
}

SearchBar::SearchBar(const QRectF& frame)
    : BarView(frame)
{
    m_field = new QLineEdit;
    m_field->setStyleSheet(QString::fromLatin1(fieldStyle));
    m_field->setFrame(false);
    // Only the rounded field paints: the bar shows around its corners.
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(14);
    m_field->setFont(font);
    // Focus changes of the field reach eventFilter() below; the destructor removes this filter
    // again.
    m_field->installEventFilter(this);
    // The proxy is a child item of the bar, and setWidget() makes the proxy the owner of the
    // field.
    m_proxy = new QGraphicsProxyWidget(this);
    m_proxy->setWidget(m_field);

    // Qt emits textEdited for user edits and not for setText(), so setText() changes stay
    // unreported.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_delegate)
            m_delegate->searchBarTextDidChange(*this, text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_delegate && m_editable)
            m_delegate->searchBarSearchButtonClicked(*this);
    });
    // Both this check and setEditable(), which disables the item, block Cancel while the bar is
    // locked.
    m_cancelItem = BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Cancel, [this](BarButtonItem&) {
        if (m_delegate && m_editable)
            m_delegate->searchBarCancelButtonClicked(*this);
    });
    // Places the proxy inside the starting frame before any resize happens.
    layoutSubviews();
}

SearchBar::~SearchBar()
{
    // The field goes before the rest of the bar and reports nothing more.
    m_field->removeEventFilter(this);
    m_field->disconnect(this);
    // Deleting the proxy also destroys the QLineEdit embedded in it.
    delete m_proxy;
}

QString SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::setText(const QString& text)
{
    m_field->setText(text);
}

QString SearchBar::placeholder() const
{
    return m_field->placeholderText();
}

void SearchBar::setPlaceholder(const QString& placeholder)
{
    m_field->setPlaceholderText(placeholder);
}

void SearchBar::setShowsCancelButton(bool shows)
{
    if (shows == m_showsCancelButton)
        return;
    m_showsCancelButton = shows;
    // itemRects() and textFieldRect() read m_showsCancelButton, so the field is laid out again
    // after the flag changes.
    itemsDidChange();
    layoutSubviews();
}

void SearchBar::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    // A read-only field keeps its text and takes the grey colour of the :read-only style rule.
    m_field->setReadOnly(!editable);
    m_cancelItem->setEnabled(editable);
}

bool SearchBar::becomeFirstResponder()
{
    QGraphicsScene* scene = m_proxy->scene();
    // A proxy with no scene is not shown anywhere, so no focus can be given.
    if (!scene)
        return false;
    // The scene hands keys only to the focus item of an active scene.
    for (QGraphicsView* view : scene->views()) {
        if (view->isVisible())
            view->activateWindow();
    }
    // When activating the windows has not made the scene active, a WindowActivate event sent
    // straight to the scene activates it.
    if (!scene->isActive()) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(scene, &activate);
    }
    // The proxy becomes the scene's focus item first, so the embedded field can then take focus.
    // The result reflects whether the field actually got focus.
    m_proxy->setFocus(Qt::OtherFocusReason);
    m_field->setFocus(Qt::OtherFocusReason);
    return m_field->hasFocus();
}

void SearchBar::resignFirstResponder()
{
    m_field->clearFocus();
    // The proxy can keep scene focus after the widget inside it loses focus, so both are cleared.
    if (m_proxy->hasFocus())
        m_proxy->clearFocus();
}

bool SearchBar::isFirstResponder() const
{
    return m_field->hasFocus();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && m_delegate) {
        if (event->type() == QEvent::FocusIn)
            m_delegate->searchBarTextDidBeginEditing(*this);
        else if (event->type() == QEvent::FocusOut)
            m_delegate->searchBarTextDidEndEditing(*this);
    }
    // The event is always passed on to BarView, so this filter only observes and never consumes.
    return BarView::eventFilter(watched, event);
}

std::vector<QRectF> SearchBar::itemRects() const
{
    if (!m_showsCancelButton)
        return {};
    const double width = contentWidth(*m_cancelItem);
    // For example, with bounds from x 0 to 320 and a Cancel content width of 60, the button spans
    // x 254 to 314 over the full bar height.
    return {QRectF(bounds().right() - fieldInset - width, bounds().top(), width, bounds().height())};
}

std::vector<std::shared_ptr<BarButtonItem>> SearchBar::shownItems() const
{
    if (!m_showsCancelButton)
        return {};
    return {m_cancelItem};
}

QRectF SearchBar::textFieldRect() const
{
    const QRectF area = bounds();
    const std::vector<QRectF> items = itemRects();
    // For a 320 by 44 bar: without Cancel, right is 314; with Cancel at 254, right is 248. The
    // height is min(31, 44 − 12) = 31 and the top is (44 − 31) / 2 = 6.5. Left is 6, so the width
    // is 242 with Cancel shown.
    const double right = items.empty() ? area.right() - fieldInset : items.front().left() - fieldInset;
    const double height = std::max(0.0, std::min(fieldHeight, area.height() - 2 * fieldInset));
    const double left = area.left() + fieldInset;
    return {left, area.top() + (area.height() - height) / 2, std::max(0.0, right - left), height};
}

void SearchBar::layoutSubviews()
{
    m_proxy->setGeometry(textFieldRect());
    // The bar repaints its own background and button along with the new field position.
    setNeedsDisplay();
}
