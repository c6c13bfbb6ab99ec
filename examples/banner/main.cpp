// A notes window with a banner under the text: the smallest program that
// shows ads. Run with --seconds N to quit after N seconds; the exit status
// then says whether an ad arrived (0) or not (1).

#include <tavo/ads/TavoDelegate.h>
#include <tavo/widget/TavoBannerWidget.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {
// What the program tells the ad component. Everything but the publisher is
// left to the component's defaults (the endpoint: TAVO_AD_SERVER_URL).
class NotesDelegate : public TavoDelegate {
public:
    std::optional<QString> publisherId() override { return QStringLiteral("example-publisher"); }
    void didReceiveAd(TavoView&) override
    {
        received = true;
        std::puts("banner-example: ad received");
        std::fflush(stdout);
    }
    void didFailToReceiveAd(TavoView&) override
    {
        std::puts("banner-example: no ad");
        std::fflush(stdout);
    }

    bool received = false;
};
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("seconds"), QStringLiteral("Quit after <n> seconds."), QStringLiteral("n")});
    options.process(app);

    NotesDelegate delegate;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Notes"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPlainTextEdit);
    layout->addWidget(new TavoBannerWidget(delegate));
    window.resize(480, 360);
    window.show();

    if (options.isSet(QStringLiteral("seconds"))) {
        QTimer::singleShot(options.value(QStringLiteral("seconds")).toInt() * 1000, &app, [&] {
            QApplication::exit(delegate.received ? 0 : 1);
        });
    }
    return QApplication::exec();
}
