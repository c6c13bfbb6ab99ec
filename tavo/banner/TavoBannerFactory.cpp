#include "TavoBannerFactory.h"

#include "TavoOldSchoolSingleAdView.h"
#include "TavoSearchAdView.h"

#include "tavo/ads/TavoAd.h"

namespace {

std::unique_ptr<TavoSingleAdView> makeClassicBanner(const std::shared_ptr<TavoAd>& ad, const QRectF& frame)
{
    auto banner = std::make_unique<TavoOldSchoolSingleAdView>(frame);
    banner->setAd(ad);
    return banner;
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
}

void TavoBannerFactory::registerKind(Kind kind, Constructor constructor)
{
    m_constructors[kind] = std::move(constructor);
}

TavoBannerFactory::Kind TavoBannerFactory::kindOf(const TavoAd& ad)
{
    if (ad.reply().markup())
        return Kind::Rich;
    return static_cast<Kind>(ad.medium());
}

std::unique_ptr<TavoSingleAdView> TavoBannerFactory::makeBanner(const std::shared_ptr<TavoAd>& ad,
                                                                const QRectF& frame) const
{
    const auto entry = m_constructors.find(kindOf(*ad));
    if (entry == m_constructors.end() || !entry->second)
        return nullptr;
    return entry->second(ad, frame);
}
