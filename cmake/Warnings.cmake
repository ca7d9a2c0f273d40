# Warnings are errors where ZRK_WARNINGS_AS_ERRORS is on (make test, CI); a
# user's build with a newer compiler warns instead of failing.
add_compile_options(-Wall -Wextra $<$<BOOL:${ZRK_WARNINGS_AS_ERRORS}>:-Werror>)
