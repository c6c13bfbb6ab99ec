/*
 * Defines the component's logging categories that the header declares, one per area, each named
 * under "tavo".
 */
#include "TavoLogCategories.h"

Q_LOGGING_CATEGORY(lcTavoNet, "tavo.net")
Q_LOGGING_CATEGORY(lcTavoAds, "tavo.ads")
Q_LOGGING_CATEGORY(lcTavoBanner, "tavo.banner")
Q_LOGGING_CATEGORY(lcTavoLanding, "tavo.landing")
Q_LOGGING_CATEGORY(lcTavoCache, "tavo.cache")
Q_LOGGING_CATEGORY(lcTavoConfig, "tavo.config")
Q_LOGGING_CATEGORY(lcTavoFlex, "tavo.flex")
