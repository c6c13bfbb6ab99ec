/*
 * Maps each ad kind to a function that builds its banner view. The constructor registers the
 * built-in kinds, and makeBanner works out the ad's kind and calls that kind's function with the
 * ad and frame. Classic and search banners are new views at the frame given, while a rich banner
 * is the container its flex ad already built.
 */
#include "TavoBannerFactory.h"

#include "TavoOldSchoolSingleAdView.h"
#include "TavoSearchAdView.h"

#include "tavo/ads/TavoAd.h"
#include "tavo/flex/TavoFlexAd.h"
#include "tavo/flex/TavoFlexAdContainerView.h"

namespace {

std::unique_ptr<TavoSingleAdView> makeClassicBanner(const std::shared_ptr<TavoAd>& ad, const QRectF& frame)
{
    auto banner = std::make_unique<TavoOldSchoolSingleAdView>(frame);
    banner->setAd(ad);
    return banner;
}

// The container the flex ad built; the banner is shown at the size it was
// built for. Nothing when there is no flex ad or its container was taken.
std::unique_ptr<TavoSingleAdView> makeRichBanner(const std::shared_ptr<TavoAd>& ad, const QRectF&)
{
    if (!ad->flexAd())
        return nullptr;
    std::unique_ptr<TavoFlexAdContainerView> container = ad->flexAd()->takeContainerView();
    if (container)
        container->setAd(ad);
    return container;
}

std::unique_ptr<TavoSingleAdView> makeSearchBanner(const std::shared_ptr<TavoAd>& ad, const QRectF& frame)
{
    auto banner = std::make_unique<TavoSearchAdView>(frame);
    banner->setAd(ad);
    return banner;
}

} // namespace

TavoBannerFactory::TavoBannerFactory()
{
    registerKind(Kind::TextAndImage, makeClassicBanner);
    registerKind(Kind::BannerImage, makeClassicBanner);
    registerKind(Kind::Search, makeSearchBanner);
    registerKind(Kind::Rich, makeRichBanner);
}

void TavoBannerFactory::registerKind(Kind kind, Constructor constructor)
{
    m_constructors[kind] = std::move(constructor);
}

TavoBannerFactory::Kind TavoBannerFactory::kindOf(const TavoAd& ad)
{
    // Markup in the reply makes the ad rich whatever its medium; otherwise medium 0, 1 or 2
    // becomes the kind with the same value.
    if (ad.reply().markup())
        return Kind::Rich;
    return static_cast<Kind>(ad.medium());
}

std::unique_ptr<TavoSingleAdView> TavoBannerFactory::makeBanner(const std::shared_ptr<TavoAd>& ad,
                                                                const QRectF& frame) const
{
    const auto entry = m_constructors.find(kindOf(*ad));
    // An unregistered kind, such as one cast from a medium of 7, or an empty function registered
    // for a kind, gives nothing instead of a call.
    if (entry == m_constructors.end() || !entry->second)
        return nullptr;
    return entry->second(ad, frame);
}
