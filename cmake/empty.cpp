// Anchor for the shared library; its contents come from the static libraries.
