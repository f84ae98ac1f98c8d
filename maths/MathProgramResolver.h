#pragma once

#include <string>
#include <string_view>

#include "core/objects/RCPtr.h"
#include "maths/MathProgram.h"

namespace zel {

class MathInfo;

// A resolver that answers functions, constants and units from compile information: functions from its function
// model (the built-in table when it has none), constants from its list (the built-in constants without
// information) and units from its units model. Channels are left to the data source that owns them.
class MathInfoResolver : public MathResolver {
public:
    explicit MathInfoResolver(quor::RCPtr<MathInfo> info);
    ~MathInfoResolver() override;

    // The handle of a function is its MathFunction record, which the compile information keeps alive.
    Function resolveFunction(std::string_view name, int32_t argumentCount) override;
    bool resolveConstant(std::string_view name, MathOp& kind, uint64_t& bits) override;
    bool findUnit(std::string_view unit) override;
    void unitConversion(std::string_view from, std::string_view to, double& gain, double& offset) override;

protected:
    const quor::RCPtr<MathInfo>& info() const { return m_info; }

private:
    quor::RCPtr<MathInfo> m_info;
};

} // namespace zel
