# Endpoints are build-time constants. The default build talks to the local stand-in; a release
# build must name https endpoints (plain http is accepted only for loopback hosts).
set(MIREO_SITE_URL "http://127.0.0.1:8787" CACHE STRING "Web origin of the service")
set(MIREO_SUPABASE_URL "http://127.0.0.1:8787" CACHE STRING "Origin of the sign-in backend")
option(MIREO_REQUIRE_HTTPS "Refuse any endpoint that is not https" OFF)
option(MIREO_ALLOW_ENDPOINT_OVERRIDE
       "Let the MIREO_SITE_URL and MIREO_SUPABASE_URL environment variables override the built-in endpoints (development and tests)"
       ON)

include(${CMAKE_CURRENT_LIST_DIR}/EndpointRules.cmake)

mireo_check_endpoint(MIREO_SITE_URL "${MIREO_SITE_URL}")
mireo_check_endpoint(MIREO_SUPABASE_URL "${MIREO_SUPABASE_URL}")

# The sign-in backend's public anonymous key (sent as `apikey` on token requests) and the
# keychain service our refresh token is filed under. The default key is the stand-in's.
set(MIREO_SUPABASE_ANON_KEY
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6Im1pcmVvLXN0YW5kaW54eHh4eHh4Iiwicm9sZSI6ImFub24iLCJpYXQiOjE3NjcyMjU2MDAsImV4cCI6MjA4Mjc1ODQwMH0.RcRuMHNuS2GFHMbmcOB4_9CxoTzJMvpVeP6L2wEiWNQ"
    CACHE STRING "Public anonymous key of the sign-in backend")
set(MIREO_KEYCHAIN_SERVICE "com.mireo.desktop.pulse" CACHE STRING
    "Keychain service of the refresh token (reverse-DNS, ending in .pulse)")
if(NOT MIREO_KEYCHAIN_SERVICE MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+\\.pulse$")
  message(FATAL_ERROR "MIREO_KEYCHAIN_SERVICE must be reverse-DNS ending in .pulse")
endif()
