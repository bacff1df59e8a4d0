namespace zuvo
{
const std::map<std::string, std::string> paletteTable {};
} // namespace zuvo
