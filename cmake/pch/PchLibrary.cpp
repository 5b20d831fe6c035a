// The translation unit that builds the precompiled headers of the project's
// Qt libraries; it has no code of its own.
