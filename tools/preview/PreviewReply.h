#pragma once

#include "json/JSONValue.h"

#include <QString>
#include <QStringList>

#include <optional>

// The ad reply file that tavo-preview renders, and the copy of it that the
// preview's own server hands to the component.
//
// The copy differs in its outside links only: the click report and the two
// pixels go to the preview server (a preview is no impression and its taps
// are no clicks), and, when the pictures come from a folder or a server,
// every picture URL ("banner", the markup's assets) keeps its path but gets
// that server's scheme, host and port. Paths on the static-content host
// ("204", icons) follow the static-content host instead.
class PreviewReply {
public:
    // The reply read from path with the component's JSON reader, as the
    // component reads it (an object that starts at the first byte).
    // Nothing and a message (the reader's error line, as tavo-json prints
    // it) when the file cannot be read or holds no such object.
    static std::optional<JSONValue> read(const QString& path, QString* error);

    // The copy to serve. previewServer and pictureServer are
    // "http://host:port"; an empty pictureServer leaves picture URLs as given.
    static JSONValue prepared(const JSONValue& reply, const QString& previewServer, const QString& pictureServer);

    // What keeps the component from showing this reply, as far as the reply
    // alone tells; empty when nothing does.
    static QString problem(const JSONValue& reply);

    // Every picture URL of a reply as the component fetches it: "banner",
    // "204" on staticHost, the markup's assets by name, the action icon.
    static QStringList pictureURLs(const JSONValue& reply, const QString& staticHost);

    // url with its scheme, host and port replaced by server's; url itself
    // when it is not an absolute http(s) URL.
    static QString rebased(const QString& url, const QString& server);
};
