# Sources of this folder, relative to the component root.
list(APPEND DFW_SOURCES
)
list(APPEND DFW_TEST_SOURCES
)
