// Stands in for the SSE2 header on a target that has none (arm64), for the cascade's portable build.
#error "SSE2 is not available on this target"
