#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <vector>

// The code units of a name, which compare as QString's operator< compares names.
inline std::u16string_view unitsOf(const QString &name)
{
    return std::u16string_view(QStringView(name).utf16(), std::size_t(name.size()));
}

// The numbers 0 to count - 1 in ascending order of their names: nameOf(i) is a string view whose
// code units compare as unsigned numbers, ASCII bytes or the UTF-16 of a QString.
template<typename NameOf>
std::vector<int> orderByName(int count, NameOf nameOf)
{
    using Name = decltype(nameOf(0));
    using Unit = std::make_unsigned_t<typename Name::value_type>;
    std::vector<int> order(std::size_t(count), 0);
    std::iota(order.begin(), order.end(), 0);
    if (count == 0)
        return order;
    // Past the prefix that all names share, their next eight bytes settle most comparisons
    // without reaching the names themselves, which lie all over memory.
    const Name first = nameOf(0);
    std::size_t shared = first.size();
    for (int i = 1; i < count; ++i) {
        const Name name = nameOf(i);
        const std::size_t common = std::min(shared, name.size());
        shared = std::size_t(
                std::mismatch(first.begin(), first.begin() + common, name.begin()).first
                - first.begin());
    }
    struct Sortable
    {
        quint64 prefix;
        int number;
    };
    std::vector<Sortable> sortable;
    sortable.reserve(order.size());
    for (int i = 0; i < count; ++i) {
        const Name rest = nameOf(i).substr(shared);
        quint64 prefix = 0;
        for (std::size_t k = 0; k < 8 / sizeof(Unit); ++k)
            prefix = prefix << (8 * sizeof(Unit)) | (k < rest.size() ? Unit(rest[k]) : 0U);
        sortable.push_back(Sortable {prefix, i});
    }
    const auto less = [&nameOf](const Sortable &a, const Sortable &b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : nameOf(a.number) < nameOf(b.number);
    };
    // Names often come in order already.
    if (!std::is_sorted(sortable.begin(), sortable.end(), less))
        std::sort(sortable.begin(), sortable.end(), less);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = sortable[i].number;
    return order;
}
