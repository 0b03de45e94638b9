<?xml version="1.0"?>
<PlombinkiTemplate version="1"/>
