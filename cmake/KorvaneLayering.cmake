# Checks at configure time that the layers hold. Every library of src/ has a rank in the
# table below; a library may link, through any chain of PUBLIC, PRIVATE or INTERFACE links,
# libraries of its own rank or of a lower one only, and below the design system's rank no
# library reaches Qt Widgets. A library without a rank fails the configure too, so a new
# one is placed before it is built.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/KorvaneHelpers.cmake)

# The ranks, bottom up.
set(KORVANE_RANKS
  platform          # the platform's facilities behind interfaces
  core_helpers      # core helpers that need no model of the service
  shared_models     # the models, failures and REST paths every layer shares
  l10n              # the catalogue of texts
  data_engine       # the local database and its stores
  core_services     # core built on the models, the texts or the database
  session           # the session holder
  feature_logic     # each feature's data, domain and application folders
  design_system     # the first rank that may use Widgets
  error_views       # the failure views every screen shares
  router            # the router that hosts pages
  feature_screens   # each feature's presentation folder
  app)              # the application, which wires everything

# The first rank whose libraries may reach Qt Widgets.
set(KORVANE_FIRST_WIDGETS_RANK design_system)

# korvane_rank(<rank> <library>...): places the libraries at the rank.
function(korvane_rank rank)
  if(NOT rank IN_LIST KORVANE_RANKS)
    message(FATAL_ERROR "Layering: no rank '${rank}' (ranks: ${KORVANE_RANKS})")
  endif()
  foreach(library ${ARGN})
    get_property(known GLOBAL PROPERTY KORVANE_RANK_OF_${library})
    if(known)
      message(FATAL_ERROR "Layering: ${library} is ranked twice (${known} and ${rank})")
    endif()
    set_property(GLOBAL PROPERTY KORVANE_RANK_OF_${library} ${rank})
  endforeach()
endfunction()

# The table: where each library of src/ sits. A new library gets its line here.
korvane_rank(platform korvane_platform)
# src/core/: the helpers below the models.
korvane_rank(core_helpers
  korvane_common korvane_core_utils korvane_intents korvane_locator korvane_core_router
  korvane_local_sync korvane_background korvane_core_storage korvane_device)
korvane_rank(shared_models korvane_shared_models)
korvane_rank(l10n korvane_l10n)
korvane_rank(data_engine korvane_data_engine)
# src/services/: the core services over the models, the texts and the database.
korvane_rank(core_services
  korvane_network korvane_core_auth korvane_capabilities korvane_update korvane_core_error
  korvane_explorer korvane_cleanup korvane_content_transfer)
korvane_rank(session korvane_auth_session)
# Within a rank a link goes one way only. Sharing sits on files: a share that changes drops
# the item's cached permission (features/files' PermissionCacheService); files reaches no
# sharing code, and the permission both gate on, SharePermission, lives in shared_models.
korvane_rank(feature_logic
  korvane_feature_auth korvane_feature_download korvane_feature_drives korvane_feature_e2ee
  korvane_feature_files korvane_feature_files_on_demand korvane_feature_opener
  korvane_feature_pinning korvane_feature_quota korvane_feature_secure_cache
  korvane_feature_security korvane_feature_sharing korvane_feature_shell korvane_feature_sync
  korvane_feature_transfer_policy korvane_feature_upload korvane_feature_collaboration
  korvane_feature_settings korvane_feature_search korvane_feature_trash korvane_feature_preview
  korvane_feature_organizations)
korvane_rank(feature_logic korvane_feature_docs korvane_feature_groups korvane_archive_listing)
korvane_rank(feature_logic korvane_feature_quotas korvane_feature_admin)
# desktop, the Widgets-aware corner of the desktop integration (tray, notifications,
# clipboard), sits with the design system.
korvane_rank(design_system korvane_design_system korvane_desktop)
korvane_rank(error_views korvane_error_views)
korvane_rank(router korvane_router)
korvane_rank(feature_screens
  korvane_feature_auth_ui korvane_feature_drives_ui korvane_feature_e2ee_ui korvane_feature_files_ui
  korvane_feature_opener_ui korvane_feature_pinning_ui korvane_feature_security_ui
  korvane_feature_settings_ui korvane_feature_shell_ui korvane_feature_sync_ui
  korvane_feature_upload_ui korvane_feature_sharing_ui korvane_feature_collaboration_ui
  korvane_feature_trash_ui korvane_feature_search_ui korvane_feature_preview_ui
  korvane_feature_quota_ui korvane_feature_storage_ui korvane_feature_organizations_ui)
korvane_rank(feature_screens korvane_feature_docs_ui korvane_feature_docs_webview)
korvane_rank(feature_screens korvane_feature_groups_ui korvane_feature_admin_ui korvane_feature_quotas_ui)
korvane_rank(app korvane_app_lib korvane_app_module)

# The library targets defined in `dir` and every folder below it, but those Qt adds for
# a library's resources.
function(_korvane_library_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(resource ${target} _qt_resource_name)
    if(type MATCHES "_LIBRARY$" AND NOT resource)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    _korvane_library_targets_below("${child}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_korvane_rank_index library out)
  get_property(rank GLOBAL PROPERTY KORVANE_RANK_OF_${library})
  if(rank)
    list(FIND KORVANE_RANKS ${rank} index)
  else()
    set(index -1)
  endif()
  set(${out} ${index} PARENT_SCOPE)
endfunction()

# Fails the configure when `target` reaches, directly or not, a library of a higher rank,
# or Qt Widgets below the first rank allowed to; the message shows the chain of links.
function(_korvane_check_reach target)
  _korvane_rank_index(${target} own)
  list(GET KORVANE_RANKS ${own} own_rank)
  list(FIND KORVANE_RANKS ${KORVANE_FIRST_WIDGETS_RANK} widgets_index)
  set(queue ${target})
  set(seen ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(real ${current} ALIASED_TARGET)
    if(real)
      set(current ${real})
    endif()
    _korvane_direct_links(${current} deps)
    foreach(dep ${deps})
      if(NOT TARGET ${dep} OR dep IN_LIST seen)
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${dep}" key)
      set(_korvane_via_${key} ${current})
      _korvane_rank_index(${dep} theirs)
      set(problem)
      if(theirs GREATER own)
        list(GET KORVANE_RANKS ${theirs} their_rank)
        set(problem "${target} (rank ${own_rank}) must not link ${dep} (rank ${their_rank}, higher)")
      elseif(dep MATCHES "^Qt[0-9]*::Widgets$" AND own LESS widgets_index)
        set(problem "${target} (rank ${own_rank}) must not link ${dep} (Widgets start at rank ${KORVANE_FIRST_WIDGETS_RANK})")
      endif()
      if(problem)
        set(chain ${dep})
        set(step ${current})
        while(NOT step STREQUAL target)
          list(PREPEND chain ${step})
          string(MAKE_C_IDENTIFIER "${step}" step_key)
          set(step ${_korvane_via_${step_key}})
        endwhile()
        list(PREPEND chain ${target})
        list(JOIN chain " -> " shown)
        message(FATAL_ERROR "Layering: ${problem}: ${shown}")
      endif()
      list(APPEND seen ${dep})
      list(APPEND queue ${dep})
    endforeach()
  endwhile()
endfunction()

# korvane_check_layers(): every library defined in the current folder or below must have
# a rank and keep to it. Called once the folders are added, so that every link is known.
function(korvane_check_layers)
  _korvane_library_targets_below("${CMAKE_CURRENT_SOURCE_DIR}" targets)
  foreach(target ${targets})
    _korvane_rank_index(${target} index)
    if(index LESS 0)
      message(FATAL_ERROR "Layering: ${target} has no rank; give it one in cmake/KorvaneLayering.cmake")
    endif()
    _korvane_check_reach(${target})
  endforeach()
endfunction()
