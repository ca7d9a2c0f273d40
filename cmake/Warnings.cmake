# Warnings are errors: a warning in CI is a fault.
add_compile_options(-Wall -Wextra -Werror)
