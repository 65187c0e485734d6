#pragma once

class QWidget;

// At start-up: databases that are still the old program's Access files are offered for
// conversion in place; the originals go to DATA/access-original.
class AccessOffer
{
public:
    static bool needed();
    // True when nothing needed converting or the conversion finished.
    static bool offer(QWidget *owner);
};
