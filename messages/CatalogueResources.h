// The resource ids of the catalogues that a Windows program carries (RCDATA),
// for its resource script and for the code that reads them.
#pragma once

#define IDR_CATALOGUE_ZH_CN 301
#define IDR_CATALOGUE_ZH_TW 302
