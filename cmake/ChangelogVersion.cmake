# The version and its date are the latest entry's of debian/changelog, the one
# place where they are written. Included before project(): sets
# VELTRANO_VERSION (MAJOR.MINOR.PATCH) and VELTRANO_RELEASE_DATE (YYYY-MM-DD),
# which the project version, the manual page and the AppStream metadata take.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})

file(STRINGS ${changelog} head LIMIT_COUNT 1)
if(NOT head MATCHES "^veltrano \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "debian/changelog: the latest entry's version is not MAJOR.MINOR.PATCH: ${head}")
endif()
set(VELTRANO_VERSION ${CMAKE_MATCH_1})

# The trailer line: " -- Name <address>  Wed, 23 Dec 2026 10:30:00 +0000"
file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: no date in the latest entry's trailer line: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month EQUAL -1)
  message(FATAL_ERROR "debian/changelog: no month named ${CMAKE_MATCH_2}: ${trailer}")
endif()
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
set(VELTRANO_RELEASE_DATE ${year}-${month}-${day})
unset(changelog)
unset(head)
unset(trailer)
foreach(v day month months year)
  unset(${v})
endforeach()
