/*
 * Lets a chosen successor override the search through parent components, which otherwise runs
 * afresh on each call.
 */
#include "app/SerializedApplicationCommandTarget.h"

void SerializedApplicationCommandTarget::setNextCommandTarget (juce::ApplicationCommandTarget* next)
{
    nextTarget = next;
}

juce::ApplicationCommandTarget* SerializedApplicationCommandTarget::getNextCommandTarget()
{
    return nextTarget != nullptr ? nextTarget : findFirstTargetParentComponent();
}
