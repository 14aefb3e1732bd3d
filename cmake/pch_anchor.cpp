// Compiles the shared precompiled header once for every target of the project.
