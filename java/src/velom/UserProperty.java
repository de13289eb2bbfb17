package velom;

import java.util.Objects;

/**
 * One user property of a network or node: a name, which must be an identifier (a letter first,
 * then letters, digits and underscores), and a free text value, which may be empty.
 */
public class UserProperty {
    /** The property's name, unique in its list. */
    public final String name;
    /** The property's value. */
    public final String value;

    /**
     * The property of this name and value.
     *
     * @param name the property's name, an identifier
     * @param value the property's value
     */
    public UserProperty(String name, String value) {
        this.name = name;
        this.value = value;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof UserProperty property && other.getClass() == getClass()
            && Objects.equals(name, property.name) && Objects.equals(value, property.value);
    }

    @Override
    public int hashCode() {
        return Objects.hash(name, value);
    }

    @Override
    public String toString() {
        return name + "=" + value;
    }
}
