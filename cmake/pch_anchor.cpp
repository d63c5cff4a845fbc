// The one source of a target that exists to build precompiled headers for
// other targets to reuse; it defines nothing.
