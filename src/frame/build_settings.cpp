/*
 * Supplies the build's access salt and request token from the build configuration header.
 */
#include "frame/build_settings.h"

#include "vestra_build_config.h"

namespace vestra::frame {

// sizeof counts the closing null, hence the minus 1. A wrong length stops the build.
static_assert(sizeof(VESTRA_ACCESS_SALT) - 1 == 73, "the access salt must be 73 characters");
static_assert(sizeof(VESTRA_REQUEST_TOKEN) - 1 == 25, "the request token must be 25 characters");

std::string_view access_salt() { return VESTRA_ACCESS_SALT; }
std::string_view request_token() { return VESTRA_REQUEST_TOKEN; }

}  // namespace vestra::frame
