// Placeholder so that every module library has at least one source.
