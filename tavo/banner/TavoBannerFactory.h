#pragma once

#include <QRectF>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class TavoAd;
class TavoSingleAdView;

// Makes the banner view for an ad, by the ad's kind: the place where each
// kind of ad plugs in its view. The kinds are the ad's medium (0 text ad,
// 1 full-width picture, 2 search ad) and the rich ad (a reply with markup).
// Main thread only.
class TavoBannerFactory {
public:
    enum class Kind : std::int32_t {
        TextAndImage = 0,
        BannerImage = 1,
        Search = 2,
        Rich = 3,
    };
    // A banner for ad at frame, with the ad set.
    using Constructor = std::function<std::unique_ptr<TavoSingleAdView>(const std::shared_ptr<TavoAd>& ad,
                                                                        const QRectF& frame)>;

    // With the kinds the component draws: text ads, picture banners, search
    // ads and rich ads (as their flex ad's container).
    TavoBannerFactory();

    // Replaces the constructor of that kind.
    void registerKind(Kind kind, Constructor constructor);
    static Kind kindOf(const TavoAd& ad);
    // Nothing when the ad's kind has no constructor.
    std::unique_ptr<TavoSingleAdView> makeBanner(const std::shared_ptr<TavoAd>& ad, const QRectF& frame) const;

private:
    std::map<Kind, Constructor> m_constructors;
};
