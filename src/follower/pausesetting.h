#pragma once
#include <string>

namespace disctrace {

// The pause after each step: its caption, as the user typed or was shown it,
// and the seconds it reads as, which change together.
class PauseSetting {
public:
    float secs() const { return secs_; }
    const std::string& caption() const { return caption_; }
    // The caption in the user's number settings.
    void setCaption(const std::string& caption);

private:
    float secs_ = 0;
    std::string caption_;
};

} // namespace disctrace
