#pragma once

#include "platform/graphics/Image.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One button of a toolbar or a navigation bar: an image or a title, one of
// the system's items (drawn as a glyph), or a flexible space that takes a
// share of the bar's free width. An item is not a view: the bar that holds
// it draws it and takes its taps, and one item may stand in several places
// (the same flexible space between every two buttons).
//
// Items are shared (std::shared_ptr): the bars that show an item and its
// maker hold it. A disabled item is drawn dimmed and takes no taps. Changes
// tell the bars through changed(). Main thread only.
class BarButtonItem : public QObject {
    Q_OBJECT

public:
    // The platform's codes.
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    enum class SystemItem { Done = 0, Cancel = 1, FlexibleSpace = 5, FixedSpace = 6, Action = 9, Refresh = 13, Stop = 14 };

    // An action receives the item that sent it.
    using Action = std::function<void(BarButtonItem& sender)>;

    static std::shared_ptr<BarButtonItem> itemWithImage(const Image& image, Style style = Style::Plain,
                                                        Action action = {});
    static std::shared_ptr<BarButtonItem> itemWithTitle(const QString& title, Style style = Style::Bordered,
                                                        Action action = {});
    // Done and Cancel are titled and bordered; Stop, Refresh and Action are
    // glyphs (a square, a circular arrow, a box with an arrow out of it).
    static std::shared_ptr<BarButtonItem> itemWithSystemItem(SystemItem systemItem, Action action = {});
    static std::shared_ptr<BarButtonItem> flexibleSpace() { return itemWithSystemItem(SystemItem::FlexibleSpace); }

    Style style() const { return m_style; }
    std::optional<SystemItem> systemItem() const { return m_systemItem; }
    bool isFlexibleSpace() const { return m_systemItem == SystemItem::FlexibleSpace; }
    bool isSpace() const { return isFlexibleSpace() || m_systemItem == SystemItem::FixedSpace; }

    Image image() const { return m_image; }
    void setImage(const Image& image);
    // The title shown: the one set, or the system item's ("Done", "Cancel").
    QString title() const;
    void setTitle(const QString& title);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // A width of its own (a fixed space's, or a button's); 0 lets the bar
    // size the item to its content.
    double width() const { return m_width; }
    void setWidth(double width);

    void setAction(Action action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    // Runs the action, when the item is enabled and has one. The bar calls
    // it for a tap that ends on the item.
    void sendAction();

    // Whether the item is drawn with a rounded border in a toolbar (in a
    // navigation bar every button is).
    bool isBordered() const { return m_style != Style::Plain; }

signals:
    void changed();

private:
    BarButtonItem(Style style, std::optional<SystemItem> systemItem, Action action);

    Style m_style;
    std::optional<SystemItem> m_systemItem;
    Image m_image;
    QString m_title;
    bool m_enabled = true;
    double m_width = 0;
    Action m_action;
};
