// Until the particle node joins the game's nodes the weather is a plain control that keeps its
// enabled flag: the level's timers and requests run the same either way.
#include "game/world/LevelWeather.h"

#include "engine/scene/ControlNode.h"

BaseNode* createLevelWeather(BaseNode* level, const StringW&)
{
    if (!level)
        return nullptr;
    ControlNode* weather =
        new ControlNode(ContentRef(level->getSource().owner, StringW()), level, level->getSceneManager());
    weather->setPosition(Vector3(0.0f, 0.0f, 5000.0f));
    weather->setEnabled(false);
    weather->drop();
    return weather;
}

void setLevelWeatherEnabled(BaseNode* weather, bool enabled)
{
    if (ControlNode* control = nodeCast<ControlNode>(weather))
        control->setEnabled(enabled);
}

bool isLevelWeatherEnabled(const BaseNode* weather)
{
    const ControlNode* control = nodeCast<ControlNode>(weather);
    return control && control->isEnabled();
}
