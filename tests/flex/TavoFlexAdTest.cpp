/*
 * Builds whole flex ads from markup and checks the resulting views, the delegate's outcome and the
 * ad's state. In the markup, "$" names assets that are downloaded from a fixture server, and "v"
 * lists the elements that become subviews of a 320 by 44 container once every asset has arrived.
 * The fixture's build() puts the server address in place of "%1", creates the ad with a fresh
 * FlexReports delegate and the chosen publisher, and starts it; buildAndWait() also runs the event
 * loop until an outcome arrives. Publisher colours are cached for the whole process, so the
 * fixture clears that cache before and after every test. The tests cover element keys and
 * defaults, asset downloads and their failures, and the limits applied to hostile markup.
 */
#include "ads/AdViewTest.h"
#include "service/QtPrinters.h"

#include "json/CJSONDeserializer.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Font.h"
#include "support/EventLoopWait.h"
#include "tavo/flex/TavoFlexAd.h"
#include "tavo/flex/TavoFlexAdContainerView.h"
#include "tavo/flex/TavoFlexAdDelegate.h"
#include "tavo/flex/TavoGradientView.h"
#include "tavo/flex/TavoImageView.h"
#include "tavo/flex/TavoLabelView.h"
#include "tavo/flex/TavoPagingScrollView.h"
#include "tavo/flex/TavoPlainView.h"
#include "tavo/service/TavoURLDownload.h"

#include <typeinfo>

using namespace testing;

namespace {

// Records the flex ad's outcome.
struct FlexReports : TavoFlexAdDelegate {
    int loads = 0;
    int failures = 0;
    std::optional<Error> error;

    // Loads plus failures; used as the wait condition, and a single build is expected to report
    // exactly one.
    int outcomes() const { return loads + failures; }
    void flexAdDidLoad(TavoFlexAd&) override { ++loads; }
    // Keeps the last error so a test can compare its domain and code.
    void flexAd(TavoFlexAd&, const Error& didFailLoadWithError) override
    {
        ++failures;
        error = didFailLoadWithError;
    }
};

// A publisher that also answers the secondary text colour.
struct ColourPublisher : TestPublisher {
    std::optional<Color> secondary;
    // Having no value means this publisher gives no answer for the secondary colour.
    std::optional<Color> secondaryTextColor() override { return secondary; }
};

// The type names of views, in order, for one-line expectations.
std::vector<std::string> kinds(const std::vector<View*>& views)
{
    std::vector<std::string> names;
    // For each view the first matching cast decides the name; an unexpected kind shows its type
    // name, so a failure still tells what was built.
    for (View* view : views) {
        if (dynamic_cast<TavoLabelView*>(view))
            names.push_back("label");
        else if (dynamic_cast<TavoImageView*>(view))
            names.push_back("image");
        else if (dynamic_cast<TavoGradientView*>(view))
            names.push_back("gradient");
        else if (dynamic_cast<TavoPagingScrollView*>(view))
            names.push_back("pages");
        else if (dynamic_cast<TavoPlainView*>(view))
            names.push_back("plain");
        else
            names.push_back(typeid(*view).name());
    }
    return names;
}

// Flex ads built at 320 x 44 from markup text, with the test's publisher;
// assets come from the fixture server ("%1" in markup is its address).
class TavoFlexAdTest : public AdViewTest {
protected:
    TavoFlexAdTest()
    {
        // Clears the process-wide colour cache so that one test's publisher cannot fix the colours
        // of the next.
        TavoFlexAd::resetCachedColorsForTesting();
        // Red is 10 by 20 and blue is 30 by 40, so a test can tell which image a view got by its
        // size; "/text" answers with something that is not an image.
        server.route("/red.png", {200, png(10, 20, Qt::red)});
        server.route("/blue.png", {200, png(30, 40, Qt::blue)});
        server.route("/text", {200, "no image here"});
    }
    ~TavoFlexAdTest() override { TavoFlexAd::resetCachedColorsForTesting(); }

    static JSONValue markupFrom(const QString& text)
    {
        // On bad text the failure is recorded and an empty object is used, so the build still
        // runs.
        const std::optional<JSONValue> markup = CJSONDeserializer::deserializer().deserializeAsDictionary(text.toUtf8());
        EXPECT_TRUE(markup) << text.toStdString();
        return markup.value_or(JSONValue::object({}));
    }
    // Creates and starts the flex ad; the outcome may already be in.
    std::shared_ptr<TavoFlexAd> build(const QString& markup, TavoDelegate* tavoDelegate = nullptr)
    {
        // A new delegate for each build, so every count belongs to the latest build; replacing
        // flexAd also releases the previous ad.
        flexReports = std::make_shared<FlexReports>();
        flexAd = TavoFlexAd::create(markupFrom(QString(markup).replace(QStringLiteral("%1"), server.url(""))),
                                    flexReports, tavoDelegate ? tavoDelegate : &publisher, QRectF(0, 0, 320, 44));
        flexAd->buildFlexAd();
        return flexAd;
    }
    // Builds and waits for the outcome.
    void buildAndWait(const QString& markup, TavoDelegate* tavoDelegate = nullptr)
    {
        build(markup, tavoDelegate);
        ASSERT_TRUE(EventLoopWait::until([&] { return flexReports->outcomes() > 0; }));
    }
    // The container's subviews in the order they were built.
    const std::vector<View*>& elements() const { return flexAd->containerView()->subviews(); }
    template <typename T>
    T* element(std::size_t index) const
    {
        // Gives null when the index is out of range or the view is of another kind.
        return index < elements().size() ? dynamic_cast<T*>(elements()[index]) : nullptr;
    }

    std::shared_ptr<FlexReports> flexReports;
    std::shared_ptr<TavoFlexAd> flexAd;
};

TEST_F(TavoFlexAdTest, WithoutDownloadsTheViewsAreBuiltBackToFrontBeforeTheBuildReturns)
{
    // Asset entries without a string "u" start no download; elements that
    // cannot be built are skipped, the ones around them are built.
    build(R"({"$":{"a":{"x":"y"},"b":7,"c":{"u":3}},"v":[
        {"t":"P","f":[1,2,3,4],"bgc":[1,0,0,1]},
        {"t":"zz"}, 5, {"f":[0,0,9,9]}, {"t":7}, {"t":"i","$":"a"}, {"t":"p","pr":"v"},
        {"t":"l","x":"Boing"}, {"t":"bg"}, {"t":"P"}, {"t":"p"}]})");
    // With nothing to download, the load is reported before buildFlexAd() returns.
    EXPECT_EQ(flexReports->loads, 1) << "reported inside buildFlexAd()";
    EXPECT_EQ(flexAd->state(), TavoFlexAd::State::Loaded);
    EXPECT_THAT(kinds(elements()), ElementsAre("plain", "label", "gradient", "plain", "pages"));
    EXPECT_EQ(elements()[0]->frame(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(elements()[0]->backgroundColor(), Color::colorWithRed(1, 0, 0, 1));
    EXPECT_TRUE(elements()[1]->backgroundColor().isClear()) << "bgc defaults to clear, also for labels";
    EXPECT_FALSE(flexAd->decodedMarkup()) << "the markup is dropped once built";
    EXPECT_EQ(server.requestCount(), 0u);

    // A second call builds nothing more.
    flexAd->buildFlexAd();
    // No second outcome and no more views from a repeated call.
    EXPECT_EQ(flexReports->outcomes(), 1);
    EXPECT_EQ(elements().size(), 5u);

    // No "v", or a "v" that is no array: an empty ad, still loaded.
    for (const char* markup : {"{}", R"({"v":{"t":"P"}})"}) {
        // Each build makes a fresh delegate, so a count of 1 belongs to this markup alone.
        build(markup);
        EXPECT_EQ(flexReports->loads, 1) << markup;
        EXPECT_THAT(elements(), IsEmpty()) << markup;
    }
}

TEST_F(TavoFlexAdTest, AssetsThatAreNoObjectFailTheBuildWithCodeMinusOne)
{
    // An assets value that is an array or a string, not an object.
    for (const char* markup : {R"({"$":[],"v":[{"t":"P"}]})", R"({"$":"a","v":[{"t":"P"}]})"}) {
        SCOPED_TRACE(markup);
        build(markup);
        EXPECT_EQ(flexReports->failures, 1);
        // The failure uses the flex ad error domain with code -1, and no elements are built.
        EXPECT_EQ(flexReports->error, Error(QStringLiteral("kTavoFlexAdErrorDomain"), -1));
        EXPECT_THAT(elements(), IsEmpty());
        EXPECT_EQ(flexAd->state(), TavoFlexAd::State::Failed);
    }
}

TEST_F(TavoFlexAdTest, TheViewsAreBuiltOnceEveryAssetHasArrived)
{
    // "blue" is shown twice, "text" is no image, "gone" was never named.
    build(R"({"$":{"red":{"u":"%1/red.png"},"blue":{"u":"%1/blue.png"},"text":{"u":"%1/text"}},"v":[
        {"t":"i","$":"red","f":[0,0,10,20]}, {"t":"i","$":"text"}, {"t":"i","$":"gone"},
        {"t":"i","$":"blue","b":true}, {"t":"i","$":"blue","b":false,"bw":3}]})");
    // "gone" is not named in "$", so three downloads start and the views wait for all of them.
    EXPECT_EQ(flexReports->outcomes(), 0) << "the views wait for the downloads";
    EXPECT_EQ(flexAd->downloadCount(), 3u);
    EXPECT_THAT(elements(), IsEmpty());
    ASSERT_TRUE(EventLoopWait::until([&] { return flexReports->outcomes() > 0; }));

    EXPECT_EQ(flexReports->loads, 1);
    // Five image entries give three views: "text" is not an image and "gone" has no asset, so both
    // are skipped.
    EXPECT_THAT(kinds(elements()), ElementsAre("image", "image", "image"));
    EXPECT_EQ(element<TavoImageView>(0)->image().size(), QSizeF(10, 20));
    const TavoImageView* beveled = element<TavoImageView>(1);
    EXPECT_EQ(beveled->image().size(), QSizeF(30, 40));
    EXPECT_TRUE(beveled->isBeveled());
    // With "b" true and no bevel keys, the bevel defaults are width 0.5, radius 6.5, meeting point
    // 0.5 and the two greys shown.
    EXPECT_EQ(beveled->bevelWidth(), 0.5f);
    EXPECT_EQ(beveled->bevelRadius(), 6.5f);
    EXPECT_EQ(beveled->bevelCornerMeetingPoint(), 0.5f);
    EXPECT_EQ(beveled->bevelDarkColor(), Color::colorWithWhite(0.4, 1.0));
    EXPECT_EQ(beveled->bevelLightColor(), Color::colorWithWhite(0.937, 1.0));
    EXPECT_FALSE(element<TavoImageView>(2)->isBeveled());
    EXPECT_EQ(element<TavoImageView>(2)->bevelWidth(), 0.f) << "bevel keys are read only when bevelled";
    // Both blue views hold the same decoded image, as equal cache keys show.
    EXPECT_TRUE(element<TavoImageView>(1)->image().qImage().cacheKey() == element<TavoImageView>(2)->image().qImage().cacheKey())
        << "an asset is decoded once";
    EXPECT_TRUE(flexAd->assets().empty()) << "the assets are dropped once built";
    // The assets are released and no downloads remain.
    EXPECT_EQ(flexAd->downloadCount(), 0u);
}

TEST_F(TavoFlexAdTest, ASecondAssetFailingAfterTheFirstFailsTheAdWithItsOwnErrorAndBuildsNothing)
{
    // The 404 reply arrives 0.3 seconds late, so red is surely done first.
    server.route("/late-missing.png", HttpFixtureServer::Reply(404).delayedBy(0.3));
    build(R"({"$":{"red":{"u":"%1/red.png"},"late":{"u":"%1/late-missing.png"}},"v":[{"t":"P"}]})");
    ASSERT_TRUE(EventLoopWait::until([&] { return flexAd->downloadCount() == 1; })) << "the first succeeded";
    ASSERT_TRUE(EventLoopWait::until([&] { return flexReports->outcomes() > 0; }));
    EXPECT_EQ(flexReports->failures, 1);
    // The ad fails with the late download's own HTTP status error, not a generic one.
    EXPECT_EQ(flexReports->error, Error(TavoURLDownload::errorDomain, TavoURLDownload::errorHTTPStatus));
    EXPECT_THAT(elements(), IsEmpty());
    EXPECT_EQ(flexAd->downloadCount(), 0u);

    // A URL that is refused fails inside the build; nothing more is fetched.
    const std::size_t before = server.requestCount();
    // The first URL is refused before any request goes out, so the build fails at once and the red
    // asset is never requested.
    build(R"({"$":{"bad":{"u":"http://shown@real.test/y.png"},"red":{"u":"%1/red.png"}},"v":[{"t":"P"}]})");
    EXPECT_EQ(flexReports->failures, 1);
    EXPECT_EQ(flexReports->error, Error(TavoURLDownload::errorDomain, TavoURLDownload::errorBadURL));
    EXPECT_EQ(flexAd->downloadCount(), 0u);
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(TavoFlexAdTest, TheContainerTakesTheTouchableAreaTheIgnoreTimeAndTheTransactionFlag)
{
    const QRectF whole(0, 0, 320, 44);
    struct Row {
        int line;
        const char* markup;
        QRectF area;
        float ignore;
        bool transaction;
    };
    // A touchable area is used only if it is at least 44 points in both width and height, so 40
    // wide or 43.9 high fall back to the whole frame, and a NaN width counts as too small; "itid"
    // sets the ignore duration and "ucat" false turns the transaction flag off.
    const Row rows[] = {
        {__LINE__, "{}", whole, 0, true},                                     // defaults
        {__LINE__, R"({"ta":[0,0,40,100]})", whole, 0, true},                 // too narrow
        {__LINE__, R"({"ta":[0,0,100,43.9]})", whole, 0, true},               // too low
        {__LINE__, R"({"ta":[10,0,300,48]})", QRectF(10, 0, 300, 48), 0, true}, // used as given
        {__LINE__, R"({"ta":[0,0,44,44]})", QRectF(0, 0, 44, 44), 0, true},   // 44 is enough
        {__LINE__, R"({"ta":[0,0,"nan",50]})", whole, 0, true},               // NaN is no width
        {__LINE__, R"({"itid":2,"ucat":false})", whole, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        build(row.markup);
        const TavoFlexAdContainerView* container = flexAd->containerView();
        EXPECT_EQ(container->touchableArea(), row.area);
        EXPECT_EQ(container->initialTouchIgnoreDuration(), row.ignore);
        EXPECT_EQ(container->useCATransaction(), row.transaction);
    }
}

TEST_F(TavoFlexAdTest, LabelsTakeTheirTextFontAndColourWithTheDefaultsForWhatIsMissing)
{
    ColourPublisher colours;
    colours.textColor = Color::colorWithRed(1, 0, 0, 1);
    colours.secondary = Color::colorWithRed(0, 1, 0, 1);
    // Keys: "x" is the text, "fc" 1 picks the secondary colour while 2 or no "fc" picks the
    // primary, "fco" is an explicit colour that wins when usable, and "fn", "fs", "afstfw", "mfs",
    // "nol" set font name, size, fitting, minimum size and line count.
    build(R"({"v":[
        {"t":"l","x":"<b>Boing</b>"},
        {"t":"l","fc":1,"fs":20,"fn":"No Such Font Anywhere"},
        {"t":"l","fc":2,"x":7},
        {"t":"l","fco":[0,0,1,1],"fc":1,"fn":"Helvetica-Bold","fs":11},
        {"t":"l","fco":[0,0,1],"fc":1,"afstfw":false,"mfs":5,"nol":0}]})",
          &colours);
    ASSERT_EQ(elements().size(), 5u);
    const TavoLabelView* plain = element<TavoLabelView>(0);
    EXPECT_EQ(plain->text(), "<b>Boing</b>") << "handed over unchanged: plain text";
    EXPECT_EQ(plain->textColor(), *colours.textColor) << "no fco, no fc: primary";
    // Without "fn" or "fs" the label uses the system font at the system font size.
    EXPECT_EQ(plain->font().fontName(), Font::systemFontOfSize(Font::systemFontSize()).fontName());
    EXPECT_EQ(plain->font().pointSize(), Font::systemFontSize());
    EXPECT_TRUE(plain->adjustsFontSizeToFitWidth());
    // Defaults: fitting to the width is on, the minimum size is 8 and there is one line.
    EXPECT_EQ(plain->minimumFontSize(), 8.0);
    EXPECT_EQ(plain->numberOfLines(), 1);

    const TavoLabelView* missingFont = element<TavoLabelView>(1);
    EXPECT_EQ(missingFont->textColor(), *colours.secondary) << "fc 1: secondary";
    EXPECT_EQ(missingFont->font().fontName(), Font::systemFontOfSize(20).fontName()) << "the system font";
    EXPECT_EQ(missingFont->font().pointSize(), 20);

    EXPECT_EQ(element<TavoLabelView>(2)->textColor(), *colours.textColor) << "fc 2: primary";
    EXPECT_EQ(element<TavoLabelView>(2)->text(), "") << "a text that is no string shows nothing";

    const TavoLabelView* named = element<TavoLabelView>(3);
    EXPECT_EQ(named->textColor(), Color::colorWithRed(0, 0, 1, 1)) << "fco wins over fc";
    EXPECT_EQ(named->font().fontName(), "Helvetica-Bold");
    EXPECT_EQ(named->font().pointSize(), 11);

    const TavoLabelView* unusableColour = element<TavoLabelView>(4);
    // A three-component "fco" is unusable, so the colour comes from "fc" 1.
    EXPECT_EQ(unusableColour->textColor(), *colours.secondary) << "an unusable fco leaves it to fc";
    EXPECT_FALSE(unusableColour->adjustsFontSizeToFitWidth());
    EXPECT_EQ(unusableColour->minimumFontSize(), 5.0);
    EXPECT_EQ(unusableColour->numberOfLines(), 0);
}

TEST_F(TavoFlexAdTest, TheColoursAreFixedByTheFirstPublisherAskedForTheRestOfTheProcess)
{
    const QString markup = R"({"v":[{"t":"l"},{"t":"l","fc":1},{"t":"bg"}]})";
    ColourPublisher first;
    first.textColor = Color::colorWithRed(1, 0, 0, 1);
    first.backgroundColor = Color::colorWithRed(0, 0, 1, 1);
    // The first publisher asked fixes the colours; the second one's answers are ignored.
    build(markup, &first);
    ColourPublisher second;
    second.textColor = Color::colorWithRed(0, 1, 0, 1);
    second.secondary = Color::colorWithRed(0, 1, 0, 1);
    second.backgroundColor = Color::colorWithRed(0, 1, 0, 1);
    build(markup, &second);
    EXPECT_EQ(element<TavoLabelView>(0)->textColor(), *first.textColor);
    // The missing secondary colour is cached too: white, even though the second publisher has one.
    EXPECT_EQ(element<TavoLabelView>(1)->textColor(), Color::whiteColor()) << "the first had no answer: white";
    EXPECT_EQ(element<TavoGradientView>(2)->baseGradientColor(), *first.backgroundColor);

    // Without any answer: white text and the blue-grey background.
    TavoFlexAd::resetCachedColorsForTesting();
    ColourPublisher silent;
    build(markup, &silent);
    EXPECT_EQ(element<TavoLabelView>(0)->textColor(), Color::whiteColor());
    // With no answers, white text and the fixed default background shown.
    EXPECT_EQ(element<TavoGradientView>(2)->baseGradientColor(), Color::colorWithRed(0.443, 0.514, 0.631, 1.0));
}

TEST_F(TavoFlexAdTest, GradientsReadTheirAlphaTwiceForTheEndPoint)
{
    // A gradient without "ia" gets initial alpha 0.5 and end point 0.4375; with "ia" 0.8 both take
    // 0.8; a two-component "bc" falls back to the ad background colour.
    build(R"({"v":[{"t":"bg"},{"t":"bg","ia":0.8,"bc":[0,1,0,1]},{"t":"bg","bc":[0,1]}]})");
    ASSERT_EQ(elements().size(), 3u);
    EXPECT_EQ(element<TavoGradientView>(0)->initialAlpha(), 0.5f);
    EXPECT_EQ(element<TavoGradientView>(0)->endPointY(), 0.4375f);
    EXPECT_EQ(element<TavoGradientView>(1)->initialAlpha(), 0.8f);
    EXPECT_EQ(element<TavoGradientView>(1)->endPointY(), 0.8f);
    EXPECT_EQ(element<TavoGradientView>(1)->baseGradientColor(), Color::colorWithRed(0, 1, 0, 1));
    EXPECT_EQ(element<TavoGradientView>(2)->baseGradientColor(), flexAd->adBackgroundColor());
}

TEST_F(TavoFlexAdTest, CommonKeysGiveTheClickAnimationViewTheTagTheAnimationAndTheContainer)
{
    // "cav" marks the click animation view, "ut" is a string tag, and "a" is an array of
    // animations; an "a" whose members cannot be built gives no animation.
    build(R"({"v":[
        {"t":"P","cav":false,"ut":"logo","a":[{"t":"B","kp":"opacity","vt":"F"}]},
        {"t":"l","ut":7,"a":{"t":"B"}},
        {"t":"P","a":[{"t":"nope"}]}]})");
    ASSERT_EQ(elements().size(), 3u);
    const TavoFlexAdContainerView* container = flexAd->containerView();
    // The key's presence is enough; its false value does not matter.
    EXPECT_EQ(container->clickAnimationView(), elements()[0]) << "cav false counts: only its presence matters";
    const auto* logo = element<TavoPlainView>(0);
    EXPECT_EQ(logo->uiTag(), "logo");
    EXPECT_TRUE(logo->animation());
    EXPECT_EQ(element<TavoLabelView>(1)->uiTag(), std::nullopt) << "a tag that is no string";
    EXPECT_FALSE(element<TavoLabelView>(1)->animation()) << "an \"a\" that is no array";
    EXPECT_FALSE(element<TavoPlainView>(2)->animation()) << "no member could be built";

    // The last "cav" wins; a pages element's content comes before the pages
    // element's own keys.
    build(R"({"v":[{"t":"P","cav":1},{"t":"p","cav":1,"p":[{"v":[{"t":"P","cav":1}]}]}]})");
    EXPECT_EQ(flexAd->containerView()->clickAnimationView(), elements()[1]);
    // Here the pages element has no "cav", so the inner element, built after the first one, wins.
    build(R"({"v":[{"t":"P","cav":1},{"t":"p","p":[{"v":[{"t":"P","cav":1}]}]},{"t":"P"}]})");
    const auto* pages = element<TavoPagingScrollView>(1);
    ASSERT_TRUE(pages);
    View* inner = flexAd->containerView()->clickAnimationView();
    ASSERT_TRUE(inner);
    EXPECT_TRUE(pages->isAncestorOf(inner)) << "the page's element";
}

TEST_F(TavoFlexAdTest, PagesHoldTheirElementsPageByPage)
{
    // Four pages: "not a page" and {"v":7} still count as pages but add no elements.
    build(R"({"v":[{"t":"p","f":[0,0,100,44],"ip":1,"ut":"gallery","p":[
        {"v":[{"t":"P","f":[0,0,10,10]}]}, "not a page", {"v":[{"t":"l","f":[5,0,10,10]},{"t":"P"}]}, {"v":7}]}]})");
    const auto* pages = element<TavoPagingScrollView>(0);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->initialPage(), 1u);
    EXPECT_EQ(pages->uiTag(), "gallery");
    EXPECT_EQ(pages->pageControl()->numberOfPages(), 4);
    // Four pages of the element's 100-point width give a 400-point content width.
    EXPECT_EQ(pages->scrollView()->contentSize(), QSizeF(400, 44));
    const std::vector<View*>& content = pages->touchForwardingView()->subviews();
    EXPECT_THAT(kinds(content), ElementsAre("plain", "label", "plain"));
    // Elements are shifted by their page index times the page width: x 5 on page 2 becomes 205.
    EXPECT_EQ(content[1]->frame(), QRectF(205, 0, 10, 10)) << "moved right by two pages";
    // Touches on the page content are forwarded to the container.
    EXPECT_EQ(pages->touchForwardingView()->delegate(), static_cast<Responder*>(flexAd->containerView()));
}

TEST_F(TavoFlexAdTest, HostileMarkupIsCutAtItsLimitsAndTheRestStillBuilds)
{
    Log::Capture log;
    // Elements beyond the limit are not read, pages beyond theirs not made.
    QStringList many;
    // 50 elements more than the limit; only the first are read and a warning is logged.
    for (int i = 0; i < TavoFlexAd::maximumElementCount + 50; ++i)
        many.append(QStringLiteral(R"({"t":"P"})"));
    build(QStringLiteral(R"({"v":[%1]})").arg(many.join(',')));
    EXPECT_EQ(elements().size(), std::size_t(TavoFlexAd::maximumElementCount));
    EXPECT_TRUE(log.contains(QStringLiteral("Rich ad has more than 256 elements; the rest are skipped.")));

    QStringList pageList;
    for (unsigned i = 0; i < TavoPagingScrollView::maximumNumberOfPages + 10; ++i)
        pageList.append(QStringLiteral(R"({"v":[]})"));
    // More pages than allowed; the extras are not made, and the element after them is still built.
    build(QStringLiteral(R"({"v":[{"t":"p","p":[%1]},{"t":"P"}]})").arg(pageList.join(',')));
    ASSERT_THAT(kinds(elements()), ElementsAre("pages", "plain"));
    EXPECT_EQ(element<TavoPagingScrollView>(0)->pageControl()->numberOfPages(),
              int(TavoPagingScrollView::maximumNumberOfPages));

    // Pages nested deeper than the limit are skipped; the levels above stay.
    QString nested = QStringLiteral(R"({"t":"P"})");
    // Forty levels of pages, each wrapping the last in its only page, followed by a label at the
    // top.
    for (int depth = 0; depth < 40; ++depth)
        nested = QStringLiteral(R"({"t":"p","p":[{"v":[%1]}]})").arg(nested);
    build(QStringLiteral(R"({"v":[%1,{"t":"l"}]})").arg(nested));
    ASSERT_THAT(kinds(elements()), ElementsAre("pages", "label"));
    int depth = 0;
    // Walks down through the first content view of each pages level, counting levels until a view
    // is not a pages view.
    for (View* level = elements()[0]; auto* pages = dynamic_cast<TavoPagingScrollView*>(level); ++depth) {
        const std::vector<View*>& content = pages->touchForwardingView()->subviews();
        level = content.empty() ? nullptr : content.front();
    }
    EXPECT_EQ(depth, TavoFlexAd::maximumPageNesting);
    EXPECT_TRUE(log.contains(QStringLiteral("Rich ad nests pages more than 4 deep; the inner ones are skipped.")));

    // Label texts are cut, never inside a surrogate pair.
    const QString longText(TavoFlexAd::maximumLabelTextLength + 100, u'x');
    // The last character is a surrogate pair; cutting at the limit would split it, so the text
    // ends one unit earlier.
    const QString straddling = QString(TavoFlexAd::maximumLabelTextLength - 1, u'a') + QStringLiteral("\U0001F600");
    build(QStringLiteral(R"({"v":[{"t":"l","x":"%1"},{"t":"l","x":"%2"}]})").arg(longText, straddling));
    EXPECT_EQ(element<TavoLabelView>(0)->text(), longText.left(TavoFlexAd::maximumLabelTextLength));
    EXPECT_EQ(element<TavoLabelView>(1)->text(), straddling.left(TavoFlexAd::maximumLabelTextLength - 1));
}

TEST_F(TavoFlexAdTest, AssetsAreLimitedInNumberSizeAndDecodedPixels)
{
    Log::Capture log;
    // Only the first assets with a URL are fetched.
    QStringList entries;
    for (std::size_t i = 0; i < TavoFlexAd::maximumAssetCount + 4; ++i)
        entries.append(QStringLiteral(R"("a%1":{"u":"%2/red.png"})").arg(i).arg(server.url("")));
    // "skipped" has no URL and does not count; of the URL entries only the first maximumAssetCount
    // are fetched, so "a17" never arrives and its element is skipped.
    build(QStringLiteral(R"({"$":{"skipped":{},%1},"v":[{"t":"i","$":"a0"},{"t":"i","$":"a17"}]})")
              .arg(entries.join(',')));
    EXPECT_EQ(flexAd->downloadCount(), TavoFlexAd::maximumAssetCount);
    ASSERT_TRUE(EventLoopWait::until([&] { return flexReports->outcomes() > 0; }));
    EXPECT_EQ(flexReports->loads, 1);
    EXPECT_THAT(kinds(elements()), ElementsAre("image")) << "the asset beyond the limit was never fetched";
    EXPECT_TRUE(log.contains(QStringLiteral("Rich ad names more than 16 assets; the rest are not fetched.")));

    // An asset larger than the limit fails like any failed download.
    server.route("/huge", {200, QByteArray(TavoFlexAd::maximumAssetSize + 1, 'x')});
    buildAndWait(R"({"$":{"huge":{"u":"%1/huge"}},"v":[{"t":"P"}]})");
    EXPECT_EQ(flexReports->failures, 1);
    EXPECT_EQ(flexReports->error, Error(TavoURLDownload::errorDomain, TavoURLDownload::errorConnectionFailed));

    // Decoded images share one budget; an image beyond it is left out.
    server.route("/big.png", {200, png(2048, 2048, Qt::green)});
    buildAndWait(R"({"$":{"a":{"u":"%1/big.png"},"b":{"u":"%1/big.png"},"c":{"u":"%1/big.png"}},"v":[
        {"t":"i","$":"a"},{"t":"i","$":"b"},{"t":"i","$":"a"},{"t":"i","$":"c"},{"t":"P"}]})");
    EXPECT_EQ(flexReports->loads, 1);
    EXPECT_THAT(kinds(elements()), ElementsAre("image", "image", "image", "plain"));
    EXPECT_TRUE(log.contains(QStringLiteral("Rich ad images exceed 8388608 pixels; asset \"c\" is left out.")));
}

TEST_F(TavoFlexAdTest, AssetsAtHandAreNotFetched)
{
    // The asset URL points at a local port where nothing is served.
    auto made = TavoFlexAd::create(markupFrom(QStringLiteral(R"({"$":{"red":{"u":"http://127.0.0.1:1/red.png"}},
        "v":[{"t":"i","$":"red"}]})")),
                                   flexReports = std::make_shared<FlexReports>(), &publisher, QRectF(0, 0, 320, 44));
    // Assets given before the build are used as they are, so nothing is fetched and the load is
    // reported at once.
    made->setAssets({{QStringLiteral("red"), png(4, 4)}});
    made->buildFlexAd();
    EXPECT_EQ(flexReports->loads, 1);
    EXPECT_EQ(made->containerView()->subviews().size(), 1u);
}

} // namespace
