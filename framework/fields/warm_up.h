// Counts the frames a temporal pass must ignore its previous result after its targets are made.
#pragma once

namespace fx {

class WarmUp {
public:
    void restart() { framesLeft = 2; }
    void step() {
        if (framesLeft > 0)
            --framesLeft;
    }
    bool done() const { return framesLeft <= 0; }
    // The `warm` uniform: 0 while the previous frame is not valid yet.
    float uniform() const { return done() ? 1.0f : 0.0f; }

private:
    int framesLeft = 2;
};

}  // namespace fx
