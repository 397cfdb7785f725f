#pragma once
#include <QString>

#include <utility>

// Makes a designed component: its object name is its designed name, which translations and help
// topics key on.
template <class T, class... Args>
T* makeNamed(const char* name, Args&&... args)
{
    auto* object = new T(std::forward<Args>(args)...);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}
