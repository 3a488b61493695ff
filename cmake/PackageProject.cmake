# What cpack reads before it packs anything (CPACK_PROJECT_CONFIG_FILE): the
# one time stamped on every file, and which files a source package leaves out.
include("${CMAKE_CURRENT_LIST_DIR}/PackageTime.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/SourcePackageFiles.cmake")
