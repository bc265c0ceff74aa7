/*
 * Makes the libcurl backend the one used by default.
 */
#include "engine/net/CurlBackend.h"

namespace eng {

std::unique_ptr<HttpBackend> MakeDefaultHttpBackend() { return std::make_unique<CurlBackend>(); }

}  // namespace eng
