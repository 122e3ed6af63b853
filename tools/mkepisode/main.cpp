// Placeholder: velto-mkepisode DIR.
int main() { return 0; }
