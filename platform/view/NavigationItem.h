#pragma once

#include "BarButtonItem.h"

#include <QObject>
#include <QString>

#include <memory>

// What a navigation bar shows for one screen: a title and a button on the
// left. Shared, like bar button items; changes tell the bar through changed().
class NavigationItem : public QObject {
    Q_OBJECT

public:
    explicit NavigationItem(const QString& title = {});

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return m_leftBarButtonItem; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);

signals:
    void changed();

private:
    QString m_title;
    std::shared_ptr<BarButtonItem> m_leftBarButtonItem;
};
