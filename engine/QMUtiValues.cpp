/*
 * Creates the single flag holder on first use, even across threads.
 */
#include "engine/QMUtiValues.h"

QMUtiValues& QMUtiValues::shared()
{
    static QMUtiValues instance;
    return instance;
}
