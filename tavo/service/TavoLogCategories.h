#pragma once

#include <QLoggingCategory>

// The ad component's log categories, all under "tavo", so a program that
// embeds the component filters it with QT_LOGGING_RULES: "tavo.*=false"
// silences it, "tavo.landing=false" only the notes about landing pages.
Q_DECLARE_LOGGING_CATEGORY(lcTavoNet)     // tavo.net: downloads and redirects
Q_DECLARE_LOGGING_CATEGORY(lcTavoAds)     // tavo.ads: requests, replies, clicks
Q_DECLARE_LOGGING_CATEGORY(lcTavoBanner)  // tavo.banner: banners on screen
Q_DECLARE_LOGGING_CATEGORY(lcTavoLanding) // tavo.landing: what a click opens
Q_DECLARE_LOGGING_CATEGORY(lcTavoCache)   // tavo.cache: cached images and files
Q_DECLARE_LOGGING_CATEGORY(lcTavoConfig)  // tavo.config: settings from the environment
Q_DECLARE_LOGGING_CATEGORY(lcTavoFlex)    // tavo.flex: rich-ad markup that is skipped
