#pragma once

#include "BarView.h"

#include <QString>

#include <memory>
#include <vector>

class QGraphicsProxyWidget;
class QLineEdit;
class SearchBarDelegate;

// A bar with a text field for a search and, when asked, a Cancel button on
// its right. The field is a real QLineEdit in the scene (through a
// QGraphicsProxyWidget), so it takes the keyboard, the mouse and the
// clipboard as any desktop field does; its text is always plain text. The
// bar's background is BarView's gradient, in its style or tint.
//
// The delegate is not owned. Main thread only.
class SearchBar : public BarView {
    Q_OBJECT

public:
    // Space around the field, and its height at most.
    static constexpr double fieldInset = 6;
    static constexpr double fieldHeight = 31;

    explicit SearchBar(const QRectF& frame = {});
    ~SearchBar() override;

    SearchBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(SearchBarDelegate* delegate) { m_delegate = delegate; }

    QString text() const;
    // Replaces the text without telling the delegate.
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows);
    // Whether the field and the Cancel button take input; a locked bar
    // still shows its text.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // Gives the field the keyboard focus (and its window the activation);
    // false when the bar is not in a shown scene.
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;

    // The field itself, for input and inspection.
    QLineEdit* textField() const { return m_field; }
    // Where the field stands, in the bar's coordinates.
    QRectF textFieldRect() const;

    std::vector<QRectF> itemRects() const override;
    std::vector<std::shared_ptr<BarButtonItem>> shownItems() const override;

protected:
    void layoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchBarDelegate* m_delegate = nullptr;
    QGraphicsProxyWidget* m_proxy = nullptr; // a child item, deleted with the view
    QLineEdit* m_field = nullptr;            // owned by the proxy
    std::shared_ptr<BarButtonItem> m_cancelItem;
    bool m_showsCancelButton = false;
    bool m_editable = true;
};
