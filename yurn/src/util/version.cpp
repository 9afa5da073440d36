namespace yurn {
const char *engineVersion() { return "1"; }
} // namespace yurn
