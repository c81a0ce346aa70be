// The level's weather is the game's particle node, configured from the level's effect document.
#include "game/world/LevelWeather.h"

#include "game/nodes/WeatherParticlesNode.h"

BaseNode* createLevelWeather(BaseNode* level, const StringW& effectPath)
{
    if (!level)
        return nullptr;
    GWeatherParticlesNode* weather =
        new GWeatherParticlesNode(ContentRef(level->getSource().owner, StringW()), level, level->getSceneManager());
    weather->setPosition(Vector3(0.0f, 0.0f, 5000.0f));
    weather->setEnabled(false);
    // Effect paths are the kit's own ASCII names; the node reads them back as wide text.
    String path;
    for (const wchar* c = effectPath.c_str(); *c; ++c)
        path.append(*c < 0x80 ? char(*c) : '?');
    if (!path.empty())
        weather->loadConfiguration(path);
    weather->drop();
    return weather;
}

void setLevelWeatherEnabled(BaseNode* weather, bool enabled)
{
    if (GWeatherParticlesNode* particles = nodeCast<GWeatherParticlesNode>(weather))
        particles->setEnabled(enabled);
}

bool isLevelWeatherEnabled(const BaseNode* weather)
{
    const GWeatherParticlesNode* particles = nodeCast<GWeatherParticlesNode>(weather);
    return particles && particles->isEnabled();
}
